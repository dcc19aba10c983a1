/*
 * Carries calls between the engine and a Java VM in both directions. Going out, a call gets this
 * thread's JNIEnv from env_for, opens a LocalFrame, finds the method with resolve, packs the
 * arguments with to_jvalues and runs it in invoke, which makes the HostValue. Coming back, Java
 * threads enter send_message, which reaches the current queue through g_queue and appends to it
 * until take_messages empties it. JniHost::State owns the global references and shares the queue
 * with any send_message in progress.
 */
#include "platform/host/jni/jni_host.h"

#include <jni.h>

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

// ---------------------------------------------------------------- threads and frames

// Detaches a thread this host attached, when the thread ends.
struct Detacher {
  JavaVM* vm = nullptr;
  ~Detacher() {
    if (vm) vm->DetachCurrentThread();
  }
};

// A JNIEnv belongs to one thread, so operations fetch it anew through here and State keeps only
// the VM.
JNIEnv* env_for(JavaVM* vm) {
  JNIEnv* env = nullptr;
  const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (got == JNI_OK) return env;
  if (got != JNI_EDETACHED) throw HostError("the Java VM does not offer JNI 1.6");
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
    throw HostError("cannot attach this thread to the Java VM");
  // Reached only when this function did the attaching; a thread the VM already knew returned at
  // JNI_OK and is not detached by us.
  thread_local Detacher detacher;
  detacher.vm = vm;
  return env;
}

// Every local reference made while it lives is released when it goes.
class LocalFrame {
 public:
  LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
    // A failed push leaves an OutOfMemoryError pending. Since the constructor then throws, the
    // destructor does not run and cannot pop a frame that belongs to the caller.
    if (env_->PushLocalFrame(capacity) < 0) {
      env_->ExceptionClear();
      throw HostError("no room for local references");
    }
  }
  // The nullptr carries no reference out, so a result that must outlive the frame has to be made
  // global, as in JniObject, or copied, as in to_string.
  ~LocalFrame() { env_->PopLocalFrame(nullptr); }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
};

// Java null gives an empty string, so callers cannot tell the two apart. The characters are copied
// before the release, which ends the VM's buffer.
std::string to_string(JNIEnv* env, jstring s) {
  if (!s) return {};
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (!chars) {
    env->ExceptionClear();
    return {};
  }
  std::string out(chars);
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

// The pending exception's text; clears it (and any thrown while describing).
std::string take_exception(JNIEnv* env) {
  // The throwable is fetched before the clear, which would lose it, and the clear comes before the
  // lookups below, since JNI forbids most calls while an exception is pending.
  jthrowable t = env->ExceptionOccurred();
  env->ExceptionClear();
  if (!t) return "unknown failure";
  std::string text = "a Java exception";
  jclass cls = env->GetObjectClass(t);
  jmethodID to_text = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
  if (to_text) {
    auto s = static_cast<jstring>(env->CallObjectMethod(t, to_text));
    if (!env->ExceptionCheck()) text = to_string(env, s);
    if (s) env->DeleteLocalRef(s);
  }
  env->ExceptionClear();
  if (cls) env->DeleteLocalRef(cls);
  env->DeleteLocalRef(t);
  return text;
}

// After every JNI step that may throw: a pending exception becomes HostError.
void check(JNIEnv* env, const std::string& what) {
  if (env->ExceptionCheck()) throw HostError(what + ": " + take_exception(env));
}

// ---------------------------------------------------------------- host objects

class JniObject : public HostObject {
 public:
  // Takes a global reference, because the local one dies with the caller's LocalFrame while this
  // object may be kept. The class name is read now, so describe needs no JNIEnv; if getName
  // throws, the name stays empty.
  JniObject(JavaVM* vm, JNIEnv* env, jobject local) : vm_(vm), ref_(env->NewGlobalRef(local)) {
    jclass cls = env->GetObjectClass(local);
    jclass class_class = env->FindClass("java/lang/Class");
    jmethodID get_name = env->GetMethodID(class_class, "getName", "()Ljava/lang/String;");
    auto name = static_cast<jstring>(env->CallObjectMethod(cls, get_name));
    if (env->ExceptionCheck())
      env->ExceptionClear();
    else
      name_ = to_string(env, name);
    for (jobject o :
         {static_cast<jobject>(name), static_cast<jobject>(class_class), static_cast<jobject>(cls)})
      if (o) env->DeleteLocalRef(o);
  }
  ~JniObject() override {
    // The last HostRef may be dropped on a thread the VM does not know, so env_for may have to
    // attach it, and its HostError must not leave a destructor.
    try {
      if (ref_) env_for(vm_)->DeleteGlobalRef(ref_);
    } catch (const HostError&) {
      // The thread could not attach; the reference stays with the VM.
    }
  }
  std::string describe() const override { return name_; }
  jobject ref() const { return ref_; }

 private:
  JavaVM* vm_;
  jobject ref_;
  std::string name_;
};

// The cast gives null for an empty HostRef and for an object of another kind of Host, so both end
// in HostError before JNI sees them. The returned reference is borrowed and good only while the
// HostRef lives.
jobject object_of(const HostRef& ref) {
  auto* o = dynamic_cast<const JniObject*>(ref.get());
  if (!o || !o->ref()) throw HostError("not an object of this Java VM");
  return o->ref();
}

// ---------------------------------------------------------------- methods

const char* type_code(HostType t) {
  switch (t) {
    case HostType::Void:
      return "V";
    case HostType::Bool:
      return "Z";
    case HostType::Int:
      return "I";
    case HostType::String:
      return "Ljava/lang/String;";
    case HostType::Object:
      return "Ljava/lang/Object;";
  }
  return "V";
}

// The JNI signature when no argument is an object and the result is not
// one; otherwise the method's declared types are only known by looking.
bool simple_signature(const std::vector<HostValue>& args, HostType returns, std::string& sig) {
  // JNI looks a method up by its exact return type, and an object result may be declared as any
  // class.
  if (returns == HostType::Object) return false;
  sig = "(";
  for (const HostValue& a : args) {
    if (std::holds_alternative<int>(a))
      sig += "I";
    else if (std::holds_alternative<bool>(a))
      sig += "Z";
    else if (std::holds_alternative<std::string>(a))
      sig += "Ljava/lang/String;";
    else
      return false;
  }
  // An int and a string returning Void give "(ILjava/lang/String;)V"; no arguments returning Bool
  // give "()Z".
  sig += ")";
  sig += type_code(returns);
  return true;
}

std::string describe_call(std::string_view method, const std::vector<HostValue>& args) {
  std::string s = std::string(method) + "(";
  for (std::size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + describe_host_value(args[i]);
  return s + ")";
}

// Reflection helpers, looked up per call inside the caller's local frame.
struct Reflection {
  JNIEnv* env;
  jclass class_class, method_class, string_class;
  jmethodID get_methods, is_primitive, is_instance, is_assignable, class_name;
  jmethodID method_name, parameter_types, return_type, modifiers;

  explicit Reflection(JNIEnv* e) : env(e) {
    class_class = env->FindClass("java/lang/Class");
    method_class = env->FindClass("java/lang/reflect/Method");
    string_class = env->FindClass("java/lang/String");
    check(env, "reflection");
    get_methods = env->GetMethodID(class_class, "getMethods", "()[Ljava/lang/reflect/Method;");
    is_primitive = env->GetMethodID(class_class, "isPrimitive", "()Z");
    is_instance = env->GetMethodID(class_class, "isInstance", "(Ljava/lang/Object;)Z");
    is_assignable = env->GetMethodID(class_class, "isAssignableFrom", "(Ljava/lang/Class;)Z");
    class_name = env->GetMethodID(class_class, "getName", "()Ljava/lang/String;");
    method_name = env->GetMethodID(method_class, "getName", "()Ljava/lang/String;");
    parameter_types = env->GetMethodID(method_class, "getParameterTypes", "()[Ljava/lang/Class;");
    return_type = env->GetMethodID(method_class, "getReturnType", "()Ljava/lang/Class;");
    modifiers = env->GetMethodID(method_class, "getModifiers", "()I");
    check(env, "reflection");
  }

  std::string name_of(jclass c) {
    auto s = static_cast<jstring>(env->CallObjectMethod(c, class_name));
    check(env, "reflection");
    std::string out = to_string(env, s);
    env->DeleteLocalRef(s);
    return out;
  }
  bool primitive(jclass c) {
    const bool p = env->CallBooleanMethod(c, is_primitive);
    check(env, "reflection");
    return p;
  }
  // Tells whether an argument may be passed to a parameter of this class. An int needs a primitive
  // int, so long or java.lang.Integer does not fit, and a bool needs a primitive boolean. A value
  // of none of the four kinds fits nothing.
  bool fits(jclass param, const HostValue& arg) {
    if (std::holds_alternative<int>(arg)) return primitive(param) && name_of(param) == "int";
    if (std::holds_alternative<bool>(arg)) return primitive(param) && name_of(param) == "boolean";
    if (std::holds_alternative<std::string>(arg)) {
      // Asks param.isAssignableFrom(String), so String, CharSequence and Object parameters all
      // take a string.
      const bool ok = env->CallBooleanMethod(param, is_assignable, string_class);
      check(env, "reflection");
      return ok;
    }
    if (const auto* ref = std::get_if<HostRef>(&arg)) {
      if (primitive(param)) return false;
      if (!*ref) return true;  // null fits any object parameter
      const bool ok = env->CallBooleanMethod(param, is_instance, object_of(*ref));
      check(env, "reflection");
      return ok;
    }
    return false;
  }
  bool returns_as(jclass ret, HostType want) {
    switch (want) {
      case HostType::Void:
        return name_of(ret) == "void";
      case HostType::Bool:
        return name_of(ret) == "boolean";
      case HostType::Int:
        return name_of(ret) == "int";
      case HostType::String:
        return name_of(ret) == "java.lang.String";
      case HostType::Object:
        // Any class or array will do, String included. Java reflection counts void as primitive,
        // so a method without a result is refused.
        return !primitive(ret);
    }
    return false;
  }

  // A public method of `cls` by name, static-ness, arguments and result.
  jmethodID find(jclass cls, std::string_view name, bool is_static,
                 const std::vector<HostValue>& args, HostType returns) {
    constexpr jint kStatic = 0x0008;  // java.lang.reflect.Modifier.STATIC
    auto methods = static_cast<jobjectArray>(env->CallObjectMethod(cls, get_methods));
    check(env, "reflection");
    const jsize n = env->GetArrayLength(methods);
    jmethodID found = nullptr;
    // The first fitting method ends the search, so among several fitting overloads the order of
    // getMethods decides.
    for (jsize i = 0; i < n && !found; ++i) {
      jobject m = env->GetObjectArrayElement(methods, i);
      auto mname = static_cast<jstring>(env->CallObjectMethod(m, method_name));
      check(env, "reflection");
      const bool same_name = to_string(env, mname) == name;
      // References are dropped in each round, because a class may have far more methods than the
      // frame has room for.
      env->DeleteLocalRef(mname);
      const jint mods = same_name ? env->CallIntMethod(m, modifiers) : 0;
      check(env, "reflection");
      // Modifiers are bits: public static is 0x0009, and masking with 0x0008 leaves 0x0008, so
      // static; public final is 0x0011, which leaves 0.
      if (same_name && ((mods & kStatic) != 0) == is_static) {
        auto params = static_cast<jobjectArray>(env->CallObjectMethod(m, parameter_types));
        check(env, "reflection");
        bool ok = env->GetArrayLength(params) == static_cast<jsize>(args.size());
        for (std::size_t a = 0; ok && a < args.size(); ++a) {
          auto p = static_cast<jclass>(env->GetObjectArrayElement(params, static_cast<jsize>(a)));
          ok = fits(p, args[a]);
          env->DeleteLocalRef(p);
        }
        env->DeleteLocalRef(params);
        if (ok) {
          auto ret = static_cast<jclass>(env->CallObjectMethod(m, return_type));
          check(env, "reflection");
          ok = returns_as(ret, returns);
          env->DeleteLocalRef(ret);
        }
        // A jmethodID is not a reference: it stays good after m is deleted, for as long as the
        // class is loaded.
        if (ok) found = env->FromReflectedMethod(m);
      }
      env->DeleteLocalRef(m);
    }
    env->DeleteLocalRef(methods);
    return found;
  }
};

// Without objects the signature is known and JNI looks it up exactly, so a string matches only a
// String parameter. With an object argument or result, Reflection compares the declared types, and
// there a string also fits CharSequence. Either way a miss throws, so the returned id is not null.
jmethodID resolve(JNIEnv* env, jclass cls, std::string_view method, bool is_static,
                  const std::vector<HostValue>& args, HostType returns) {
  std::string sig;
  jmethodID id = nullptr;
  const std::string name(method);
  if (simple_signature(args, returns, sig)) {
    id = is_static ? env->GetStaticMethodID(cls, name.c_str(), sig.c_str())
                   : env->GetMethodID(cls, name.c_str(), sig.c_str());
    if (env->ExceptionCheck()) {
      env->ExceptionClear();  // NoSuchMethodError: said below in our words
      id = nullptr;
    }
  } else {
    id = Reflection(env).find(cls, method, is_static, args, returns);
  }
  if (!id)
    throw HostError(std::string("no ") + (is_static ? "static " : "") + "method " +
                    describe_call(method, args) + " returning " + type_code(returns));
  return id;
}

// The JNI call reads each jvalue by the method's declared type, so the member set here must agree
// with what resolve matched. New strings are local references freed with the caller's frame;
// objects are borrowed from args, which must outlive the call.
std::vector<jvalue> to_jvalues(JNIEnv* env, const std::vector<HostValue>& args) {
  std::vector<jvalue> out(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const HostValue& a = args[i];
    if (const int* v = std::get_if<int>(&a)) {
      out[i].i = *v;
    } else if (const bool* b = std::get_if<bool>(&a)) {
      out[i].z = *b ? JNI_TRUE : JNI_FALSE;
    } else if (const auto* s = std::get_if<std::string>(&a)) {
      out[i].l = env->NewStringUTF(s->c_str());
      check(env, "string argument");
    } else if (const auto* r = std::get_if<HostRef>(&a)) {
      out[i].l = *r ? object_of(*r) : nullptr;
    } else {
      throw HostError("an argument must have a value");
    }
  }
  return out;
}

// A null target selects the static call on cls. The JNI function used must match the method's
// return type, which resolve has settled for the same `returns`.
HostValue invoke(JavaVM* vm, JNIEnv* env, jobject target, jclass cls, jmethodID id,
                 const std::vector<jvalue>& a, HostType returns, const std::string& what) {
  const jvalue* args = a.empty() ? nullptr : a.data();
  HostValue result;
  switch (returns) {
    case HostType::Void:
      target ? env->CallVoidMethodA(target, id, args) : env->CallStaticVoidMethodA(cls, id, args);
      break;
    case HostType::Bool: {
      const jboolean b = target ? env->CallBooleanMethodA(target, id, args)
                                : env->CallStaticBooleanMethodA(cls, id, args);
      result = b == JNI_TRUE;
      break;
    }
    case HostType::Int:
      result = static_cast<int>(target ? env->CallIntMethodA(target, id, args)
                                       : env->CallStaticIntMethodA(cls, id, args));
      break;
    case HostType::String:
    case HostType::Object: {
      jobject o = target ? env->CallObjectMethodA(target, id, args)
                         : env->CallStaticObjectMethodA(cls, id, args);
      // Checked before o is used: after an exception the result means nothing, and making a string
      // or a JniObject needs further JNI calls.
      check(env, what);
      if (returns == HostType::String)
        result = to_string(env, static_cast<jstring>(o));
      else
        result = o ? HostRef(std::make_shared<JniObject>(vm, env, o)) : HostRef();
      break;
    }
  }
  check(env, what);
  return result;
}

// ---------------------------------------------------------------- messages

struct MessageQueue {
  std::mutex mutex;
  std::vector<HostMessage> messages;
};

// The queue of the host that takes messages now. Natives have no user data.
std::mutex g_queue_mutex;
// Weak, so the global does not keep a queue alive: once its host is gone, lock gives null and
// send_message drops the message.
std::weak_ptr<MessageQueue> g_queue;

void JNICALL send_message(JNIEnv* env, jclass, jstring object, jstring method, jstring argument) {
  // Nothing may be thrown back through the VM.
  try {
    // The global lock is held only while the weak pointer becomes a shared one, which then keeps
    // the queue and its mutex alive even if the host is destroyed before the message is stored.
    std::shared_ptr<MessageQueue> queue;
    {
      std::lock_guard<std::mutex> lock(g_queue_mutex);
      queue = g_queue.lock();
    }
    if (!queue) return;
    HostMessage m{to_string(env, object), to_string(env, method), to_string(env, argument)};
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->messages.push_back(std::move(m));
  } catch (...) {
    // Out of memory: the message is lost, the Java thread goes on.
  }
}

}  // namespace

// ---------------------------------------------------------------- the host

struct JniHost::State {
  JavaVM* vm = nullptr;
  jclass bridge = nullptr;   // global reference
  // Null when the boot class loader loaded the bridge, as Java reports that loader as null;
  // call_static then uses FindClass.
  jobject loader = nullptr;  // the bridge's class loader, global reference
  jmethodID load_class = nullptr;
  std::string bridge_name;
  std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();

  // Also runs when the JniHost constructor throws part way, so references not made yet are null
  // and skipped.
  ~State() {
    try {
      JNIEnv* env = env_for(vm);
      if (loader) env->DeleteGlobalRef(loader);
      if (bridge) env->DeleteGlobalRef(bridge);
    } catch (const HostError&) {
    }
  }
};

// When a step throws, state_ releases the global references made so far. The queue is published
// last, so messages do not reach this host before its setup is complete.
JniHost::JniHost(void* java_vm, std::string bridge_class) : state_(std::make_shared<State>()) {
  state_->vm = static_cast<JavaVM*>(java_vm);
  state_->bridge_name = std::move(bridge_class);
  JNIEnv* env = env_for(state_->vm);
  // Room for the four locals made below: the bridge class, java.lang.Class, the loader and
  // java.lang.ClassLoader.
  LocalFrame frame(env, 4);
  jclass local = env->FindClass(state_->bridge_name.c_str());
  check(env, "bridge class " + state_->bridge_name);
  static const JNINativeMethod natives[] = {
      {const_cast<char*>("sendMessage"),
       const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
       reinterpret_cast<void*>(&send_message)}};
  env->RegisterNatives(local, natives, 1);
  check(env, "bridge class " + state_->bridge_name + ": sendMessage");
  state_->bridge = static_cast<jclass>(env->NewGlobalRef(local));
  // Classes of the host application are found through the bridge's own
  // loader: a thread the VM did not start sees only the system classes.
  jclass class_class = env->FindClass("java/lang/Class");
  jobject loader = env->CallObjectMethod(
      local, env->GetMethodID(class_class, "getClassLoader", "()Ljava/lang/ClassLoader;"));
  check(env, "bridge class " + state_->bridge_name + ": class loader");
  jclass loader_class = env->FindClass("java/lang/ClassLoader");
  state_->load_class =
      env->GetMethodID(loader_class, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
  check(env, "java.lang.ClassLoader.loadClass");
  state_->loader = loader ? env->NewGlobalRef(loader) : nullptr;
  std::lock_guard<std::mutex> lock(g_queue_mutex);
  g_queue = state_->queue;
}

JniHost::~JniHost() {
  std::lock_guard<std::mutex> lock(g_queue_mutex);
  // Only the host whose queue is current clears it. If a replacement was built before this host is
  // destroyed, g_queue already points to the new queue and has to stay.
  if (g_queue.lock() == state_->queue) g_queue.reset();
}

HostRef JniHost::current_activity() {
  JNIEnv* env = env_for(state_->vm);
  LocalFrame frame(env, 4);
  // The lookup goes by exact type, so the Java field has to be declared as java.lang.Object; with
  // a narrower type it is not found.
  jfieldID field = env->GetStaticFieldID(state_->bridge, "currentActivity", "Ljava/lang/Object;");
  check(env, state_->bridge_name + ".currentActivity");
  jobject activity = env->GetStaticObjectField(state_->bridge, field);
  check(env, state_->bridge_name + ".currentActivity");
  if (!activity) throw HostError("the host has no current activity");
  return std::make_shared<JniObject>(state_->vm, env, activity);
}

std::string JniHost::static_string_field(const HostRef& object, std::string_view field) {
  JNIEnv* env = env_for(state_->vm);
  LocalFrame frame(env, 4);
  jclass cls = env->GetObjectClass(object_of(object));
  const std::string name(field);
  jfieldID id = env->GetStaticFieldID(cls, name.c_str(), "Ljava/lang/String;");
  check(env, "static field " + name);
  auto value = static_cast<jstring>(env->GetStaticObjectField(cls, id));
  check(env, "static field " + name);
  return to_string(env, value);
}

HostValue JniHost::call(const HostRef& target, std::string_view method,
                        const std::vector<HostValue>& args, HostType returns) {
  JNIEnv* env = env_for(state_->vm);
  // A slot for each argument that may become a Java string, plus 16 for the class, the lookup and
  // the result: two arguments ask for 18.
  LocalFrame frame(env, static_cast<jint>(16 + args.size()));
  jobject self = object_of(target);
  jclass cls = env->GetObjectClass(self);
  jmethodID id = resolve(env, cls, method, false, args, returns);
  const std::vector<jvalue> jargs = to_jvalues(env, args);
  return invoke(state_->vm, env, self, cls, id, jargs, returns, describe_call(method, args));
}

HostValue JniHost::call_static(std::string_view class_name, std::string_view method,
                               const std::vector<HostValue>& args, HostType returns) {
  JNIEnv* env = env_for(state_->vm);
  LocalFrame frame(env, static_cast<jint>(16 + args.size()));
  // Either spelling is accepted: "java/lang/String" becomes "java.lang.String" for loadClass, and
  // FindClass gets the slashes back.
  std::string dotted(class_name);
  std::replace(dotted.begin(), dotted.end(), '/', '.');
  jclass cls = nullptr;
  if (state_->loader) {
    jstring name = env->NewStringUTF(dotted.c_str());
    check(env, "class " + dotted);
    cls = static_cast<jclass>(env->CallObjectMethod(state_->loader, state_->load_class, name));
  } else {  // a bridge on the boot class path
    std::string slashed = dotted;
    std::replace(slashed.begin(), slashed.end(), '.', '/');
    cls = env->FindClass(slashed.c_str());
  }
  check(env, "class " + dotted);
  jmethodID id = resolve(env, cls, method, true, args, returns);
  const std::vector<jvalue> jargs = to_jvalues(env, args);
  return invoke(state_->vm, env, nullptr, cls, id, jargs, returns,
                std::string(class_name) + "." + describe_call(method, args));
}

// Swapping holds the lock only briefly and leaves the queue empty, so each message is handed over
// once, in order of arrival.
std::vector<HostMessage> JniHost::take_messages() {
  std::vector<HostMessage> out;
  std::lock_guard<std::mutex> lock(state_->queue->mutex);
  out.swap(state_->queue->messages);
  return out;
}

// Only asks: a pending exception stays pending.
bool JniHost::exception_pending() const {
  return env_for(state_->vm)->ExceptionCheck() == JNI_TRUE;
}

}  // namespace engine
