// Files that are not what the game expects: pipes, devices, folders, links
// out of the asset folder, huge or deeply nested files. Each is one clear
// error and never a hang, a crash or runaway memory.

#include "platform/data/data_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_library.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Creates the parent folder first, since mkfifo does not, and returns the path so that a call can
// stand where a path is needed. Opening a pipe for reading normally blocks until a writer appears,
// so a reader that opened this one blindly would hang the test.
fs::path make_fifo(const fs::path& p) {
  fs::create_directories(p.parent_path());
  EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0);
  return p;
}

TEST(DataFileTest, OnlyRegularFilesWithinTheLimitAreRead) {
  testing::TempDir dir;
  const fs::path fifo = make_fifo(dir.path() / "pipe.json");
  // One byte over the limit of 100 passed to read_file_text below.
  dir.write("big.json", std::string(101, ' '));
  dir.write("ok.json", "{}");
  fs::create_directories(dir.path() / "folder.json");
  struct Case {
    fs::path file;
    FileText::Status status;
    const char* error_part;
  };
  // A file that does not exist is Missing, kept apart from Failed. An empty error_part is found in
  // any string, so the last two rows rest on their status alone.
  const Case cases[] = {
      {fifo, FileText::Status::Failed, "is a pipe"},
      {"/dev/zero", FileText::Status::Failed, "is a device"},
      {dir.path() / "folder.json", FileText::Status::Failed, "is a folder"},
      {dir.path() / "big.json", FileText::Status::Failed, "larger than the limit of 100 bytes"},
      {dir.path() / "none.json", FileText::Status::Missing, ""},
      {dir.path() / "ok.json", FileText::Status::Ok, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    const FileText r = read_file_text(c.file, 100);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << r.error;
  }
}

TEST(DataFileTest, JsonPastItsLimitsIsTheFilesError) {
  struct Case {
    std::string text;
    const char* error_part;
  };
  // 1e400 is past the largest double, about 1.8e308. The 65 brackets are the first depth over the
  // limit of 64, and the 100000 would strain the stack of a recursive parser that did not stop
  // early.
  const Case cases[] = {
      {"[1e400]", "a number is out of range"},
      {"-1e400", "a number is out of range"},
      {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 64 levels"},
      {std::string(65, '[') + std::string(65, ']'), "nested deeper than 64 levels"},
      {"{\"a\": [1, 2", "malformed JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    try {
      parse_json_text(c.text, "f.json", 64);
      ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error_part), std::string::npos) << e.what();
      // rfind from position 0 can match only at the start, so this checks that the message opens
      // with the file's name.
      EXPECT_EQ(std::string(e.what()).rfind("f.json: ", 0), 0u) << e.what();
    }
  }
  // Exactly 64 levels still parse; the size is 1 because the outermost array holds one element,
  // the next array.
  EXPECT_EQ(parse_json_text(std::string(64, '[') + std::string(64, ']'), "f.json", 64).size(), 1u);
}

class HostileFilesTest : public testing::EngineTest {};

TEST_F(HostileFilesTest, ScenesThatAreNotFilesFailWithWhatTheyAre) {
  // This scene is running before each bad load, so finding Survivor afterwards shows that a failed
  // load leaves the current scene in place.
  write_scene("Running", R"({"objects": [{"name": "Survivor"}]})");
  ASSERT_EQ(engine().load_scene_now("Running"), "");
  make_fifo(dir_.path() / "scenes" / "Pipe.json");
  fs::create_directories(dir_.path() / "scenes" / "Folder.json");
  dir_.write("scenes/build.json", R"({"scenes": ["Running", "Pipe", "Folder"]})");
  engine().reload_build_list();
  struct Case {
    std::string scene;
    const char* error_part;
  };
  // The pipe is asked for both by its listed name and by its full path, as both ways of naming a
  // scene must end in the same refusal.
  const Case cases[] = {
      {"Pipe", "is a pipe, not a regular file"},
      {(dir_.path() / "scenes" / "Pipe.json").string(), "is a pipe, not a regular file"},
      {"/dev/zero", "is a device, not a regular file"},
      {"Folder", "is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const std::string error = engine().load_scene_now(c.scene);
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    EXPECT_NE(engine().find("Survivor"), nullptr);
  }
}

TEST_F(HostileFilesTest, AMissingAssetsFolderIsSaidSo) {
  // Making an engine on a folder that does not exist succeeds; the error comes from the first
  // scene load and names the folder as the cause.
  Engine lost({dir_.path() / "no-such-assets", {}});
  const std::string error = lost.load_scene_now("MainMenu");
  EXPECT_NE(error.find("the assets folder"), std::string::npos) << error;
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
}

TEST_F(HostileFilesTest, ABadBuildListIsReportedAndTheGameStillStarts) {
  struct Case {
    const char* what;
    std::string text;
    const char* error_part;
  };
  // One bad entry costs the whole list: in the first row "A" is a valid name, yet the build list
  // must come out empty.
  const Case cases[] = {
      {"number beyond a double", R"({"scenes": ["A", 1e400]})", "a number is out of range"},
      {"nested", std::string(100, '[') + std::string(100, ']'), "nested deeper"},
      {"name outside the folder", R"({"scenes": ["../../etc/passwd"]})",
       "must be a relative path inside the scenes folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.write("scenes/build.json", c.text);
    // The capture must exist before the engine is made, or lines logged while it starts would be
    // missed.
    LogCapture log;
    Engine& e = make_engine();
    EXPECT_TRUE(e.build_list().empty());
    EXPECT_TRUE(log.contains(c.error_part)) << (log.lines().empty() ? "" : log.lines()[0]);
  }
  // mkfifo fails on a path that already exists, so the last case's regular file has to go first.
  fs::remove(dir_.path() / "scenes" / "build.json");
  make_fifo(dir_.path() / "scenes" / "build.json");
  LogCapture log;
  EXPECT_TRUE(make_engine().build_list().empty());
  EXPECT_TRUE(log.contains("is a pipe"));
}

// A listed name with a folder in it is a file under the scenes folder, not
// a path from wherever the game was started.
TEST_F(HostileFilesTest, ListedNamesWithAFolderResolveInsideTheAssets) {
  dir_.write("scenes/levels/Bonus.json", R"({"objects": [{"name": "BonusRoot"}]})");
  dir_.write("scenes/build.json", R"({"scenes": ["levels/Bonus"]})");
  Engine& e = make_engine();
  ASSERT_EQ(e.load_scene_now("levels/Bonus"), "");
  EXPECT_NE(e.find("BonusRoot"), nullptr);
  // The loaded scene is matched to its entry in the build list, where it is the first and only
  // one, hence index 0.
  EXPECT_EQ(e.active_scene_index(), 0);
  EXPECT_EQ(e.scene_file("levels/Bonus"), dir_.path() / "scenes" / "levels" / "Bonus.json");
}

TEST_F(HostileFilesTest, TemplatesAreRealFilesInsideTheirFolder) {
  // The target is a valid template inside the test's own directory but beside the templates
  // folder, so the link is refused for where it leads and not for what it holds.
  const fs::path outside = dir_.write("secret/Outside.json", R"({"name": "Outside"})");
  fs::create_directories(dir_.path() / "templates");
  fs::create_symlink(outside, dir_.path() / "templates" / "Linked.json");
  // A link that stays inside the folder is fine.
  write_template("Real", R"({"name": "Real"})");
  fs::create_symlink(dir_.path() / "templates" / "Real.json",
                     dir_.path() / "templates" / "Alias.json");
  make_fifo(dir_.path() / "templates" / "Pipe.json");
  struct Case {
    const char* name;
    const char* error_part;  // empty: loads
  };
  const Case cases[] = {
      {"Linked", "leads outside the templates folder"},
      {"Pipe", "is a pipe"},
      {"Alias", ""},
  };
  // Each row is checked both ways: returning is right only when error_part is empty, and throwing
  // only when it is not. Without the check after the load, a refused file that loaded would pass
  // unnoticed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      load_prefab(engine(), c.name);
      EXPECT_STREQ(c.error_part, "");
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error_part), std::string::npos) << e.what();
      EXPECT_STRNE(c.error_part, "");
    }
  }
}

TEST_F(HostileFilesTest, SoundFilesAreRealFilesInsideTheirFolder) {
  const fs::path audio = dir_.path() / "audio";
  make_fifo(audio / "hum.wav");
  // This link leads to a device and also out of the folder; the error expected below is about the
  // folder, so the place is reported ahead of the kind of file.
  fs::create_symlink("/dev/zero", audio / "zero.wav");
  ClipLibrary clips(audio);
  std::string error;
  EXPECT_EQ(clips.find("hum", &error), nullptr);
  EXPECT_NE(error.find("is a pipe"), std::string::npos) << error;
  EXPECT_EQ(clips.find("zero", &error), nullptr);
  EXPECT_NE(error.find("leads outside the audio folder"), std::string::npos) << error;
  // Called directly, load_wav has no library folder to check against, so it must refuse the device
  // itself; it throws, where the library's find returns null and fills in the error text.
  EXPECT_THROW(load_wav("/dev/zero", "zero"), AudioFileError);
}

}  // namespace
}  // namespace engine
