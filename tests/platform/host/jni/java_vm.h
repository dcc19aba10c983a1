#pragma once
// The one Java VM of a test process (a process can start only one), with the
// game's bridge class and the test activity and plug-in on its class path.

#include <jni.h>

#include <string>

namespace engine::testing {

inline JavaVM* test_java_vm() {
  static JavaVM* vm = [] {
    JavaVM* made = nullptr;
    JNIEnv* env = nullptr;
    static std::string class_path = std::string("-Djava.class.path=") + GAME_JAVA_CLASSES;
    JavaVMOption options[] = {{class_path.data(), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &args) != JNI_OK) return made;
    return made;
  }();
  return vm;
}

inline JNIEnv* test_env() {
  JNIEnv* env = nullptr;
  test_java_vm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8);
  return env;
}

// Runs a static method of a test class taking nothing (or one value).
inline void call_static_void(const char* cls, const char* method, const char* sig = "()V") {
  JNIEnv* env = test_env();
  jclass c = env->FindClass(cls);
  env->CallStaticVoidMethod(c, env->GetStaticMethodID(c, method, sig));
  env->DeleteLocalRef(c);
}

inline std::string take_calls(const char* cls) {
  JNIEnv* env = test_env();
  jclass c = env->FindClass(cls);
  auto s = static_cast<jstring>(env->CallStaticObjectMethod(
      c, env->GetStaticMethodID(c, "takeCalls", "()Ljava/lang/String;")));
  const char* chars = env->GetStringUTFChars(s, nullptr);
  std::string out(chars);
  env->ReleaseStringUTFChars(s, chars);
  env->DeleteLocalRef(s);
  env->DeleteLocalRef(c);
  return out;
}

inline void set_static_string(const char* cls, const char* field, const char* value) {
  JNIEnv* env = test_env();
  jclass c = env->FindClass(cls);
  jstring s = value ? env->NewStringUTF(value) : nullptr;
  env->SetStaticObjectField(c, env->GetStaticFieldID(c, field, "Ljava/lang/String;"), s);
  if (s) env->DeleteLocalRef(s);
  env->DeleteLocalRef(c);
}

inline void set_static_bool(const char* cls, const char* field, bool value) {
  JNIEnv* env = test_env();
  jclass c = env->FindClass(cls);
  env->SetStaticBooleanField(c, env->GetStaticFieldID(c, field, "Z"), value ? JNI_TRUE : JNI_FALSE);
  env->DeleteLocalRef(c);
}

}  // namespace engine::testing
