// The menu screens of the test data played through their buttons: main menu,
// outfit, level and gun screens, the keys each writes, and the level unlock
// by rewarded video.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/menus/GunSelection.h"
#include "game/menus/UIManager2.h"
#include "game/mission/GameManager.h"
#include "platform/audio/audio.h"
#include "platform/core/app_settings.h"
#include "platform/ui/graphic.h"
#include "tests/game/support/menu_fixture.h"

namespace game_testing {
namespace {

using engine::AudioEventKind;

// The tests press widgets by their scene path and then read what the press left behind: the active
// scene, which objects are active, the stored keys and the log. The two helpers add click sounds
// and label texts to what the base fixture offers.
class MenusTest : public MenuTest {
 protected:
  // Goes through the audio events recorded so far and adds one for each start of the "click" clip
  // from the named object. Events of other kinds for the same clip are not counted.
  int clicks(const std::string& source) {
    int n = 0;
    for (const engine::AudioEvent& e : engine().service<engine::Audio>().events())
      n += e.source == source && e.clip == "click" && e.kind == AudioEventKind::Play;
    return n;
  }
  std::string text(const std::string& path) { return at(path).get_component<engine::Text>()->text; }
};

// Walks the whole path in one engine, so each screen works with the keys the one before it stored.
// The two starting keys matter: Clothes2 is an old choice that selecting must clear, and
// LevelLocked2 is what opens the button named Level3, since the keys count from 0 and the buttons
// from 1.
TEST_F(MenusTest, FromTheMainMenuThroughOutfitAndLevelToTheGame) {
  start("MainMenu", {{"Clothes2", 1}, {"LevelLocked2", 1}});
  EXPECT_EQ(engine().service<engine::AppSettings>().sleep_timeout(),
            engine::AppSettings::kSleepNever);
  click("Canvas/PlayButton");
  EXPECT_TRUE(active("Canvas/LoadingPanel"));
  EXPECT_EQ(scene(), "MainMenu");  // the menu runs on while the load is under way
  until_scene("ClothesSelection");

  click("Canvas/Right");
  click("Canvas/Select");
  until_scene("LevelSelection");
  // Outfit 1 wears pieces 1 and 3; the piece of an earlier choice came off.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(key("Clothes" + std::to_string(i)), i == 1 || i == 3 ? 1 : 0) << i;

  // The level screen gets a frame in the new scene before its buttons are read.
  frame();
  EXPECT_TRUE(interactable("Canvas/Levels/Level3"));
  click("Canvas/Levels/Level3");
  EXPECT_TRUE(active("Canvas/LoadingPanel"));
  until_scene("GamePlay");
  EXPECT_EQ(key("CurrentLevel"), 2);
  frame();
  ASSERT_TRUE(GameManager::instance);
  EXPECT_EQ(GameManager::instance->currentLevel, 2);
  // The facade came along from the first scene.
  ASSERT_TRUE(AdEmpty::Instance);
  // It has to be persistent to be here: three scene changes lie between the main menu and the
  // game.
  EXPECT_TRUE(AdEmpty::Instance->game_object().persistent());
}

TEST_F(MenusTest, MainMenuSideButtonsOnlyClick) {
  start("MainMenu");
  click("Canvas/MoreGames");
  click("Canvas/RateUs");
  frames(3);
  EXPECT_EQ(clicks("MenuController"), 2);
  EXPECT_EQ(scene(), "MainMenu");
  EXPECT_FALSE(active("Canvas/LoadingPanel"));
}

// There are four outfits, 0 to 3. Stepping past either end must leave the shown outfit as it is,
// both through the buttons, which turn off at the ends, and through direct calls, which bypass the
// buttons.
TEST_F(MenusTest, OutfitBrowsingStopsAtTheEnds) {
  start("ClothesSelection");
  auto& screen = *at("ClothesController").get_component<UIManager2>();
  auto shown = [&] {
    std::vector<int> out;
    for (int i = 0; i < 4; ++i)
      if (active("Outfits/Outfit" + std::to_string(i))) out.push_back(i);
    return out;
  };
  screen.OnLeft();  // the scene starts with the left button off; the operation still holds
  EXPECT_EQ(shown(), std::vector<int>{0});
  EXPECT_FALSE(interactable("Canvas/Left"));
  for (int i = 0; i < 3; ++i) click("Canvas/Right");
  EXPECT_EQ(shown(), std::vector<int>{3});
  EXPECT_FALSE(interactable("Canvas/Right"));
  EXPECT_TRUE(interactable("Canvas/Left"));
  screen.OnRight();
  EXPECT_EQ(shown(), std::vector<int>{3});
  click("Canvas/Left");
  EXPECT_EQ(shown(), std::vector<int>{2});
  EXPECT_TRUE(interactable("Canvas/Right"));
  click("Canvas/Back");
  until_scene("MainMenu");
}

// Outfit 0 wears pieces 0 and 4. The stored pieces 1 and 6 must go back to 0, so selecting writes
// all seven keys and not just the worn ones.
TEST_F(MenusTest, SelectingWithoutSteppingStoresTheFirstOutfit) {
  start("ClothesSelection", {{"Clothes1", 1}, {"Clothes6", 1}});
  click("Canvas/Select");
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(key("Clothes" + std::to_string(i)), i == 0 || i == 4 ? 1 : 0) << i;
  until_scene("LevelSelection");
}

TEST_F(MenusTest, AShortOutfitRecordIsReportedWhenTheSceneLoads) {
  engine::testing::TempDir assets;
  assets.write("scenes/build.json", R"({"scenes": ["Outfits"]})");
  assets.write("scenes/Outfits.json", R"({"objects": [
    {"name": "Full", "components": [{"type": "ClothesStats",
      "clothes": [true, false, false, false, false, false, false]}]},
    {"name": "Short", "components": [{"type": "ClothesStats", "clothes": [true, true, true]}]},
    {"name": "Screen", "components": [{"type": "UIManager2",
      "Characters": ["Full", "Short", "Full", "Full"]}]}]})");
  engine_ = std::make_unique<engine::Engine>(engine::Engine::Options{assets.path(), {}});
  ASSERT_EQ(engine().load_scene_now("Outfits"), "");
  EXPECT_TRUE(
      log_.contains("UIManager2: outfit 1 (\"Short\") lists 3 clothing pieces; 7 are needed"));
  // Its missing pieces count as not worn.
  auto& screen = *at("Screen").get_component<UIManager2>();
  // One step right from outfit 0 reaches the short record at index 1. The operations are called
  // directly because this small scene has no buttons.
  screen.OnRight();
  screen.OnSelect();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(key("Clothes" + std::to_string(i)), i < 3 ? 1 : 0) << i;
}

// Level 1 is open with no key stored, while levels 2 to 10 start locked. Level n opens through the
// key numbered n - 1, so LevelLocked3 opens Level4 and leaves Level5 shut.
TEST_F(MenusTest, LevelButtonsFollowTheStoredUnlocks) {
  start("LevelSelection");
  auto lock = [&](int level) {
    return active("Canvas/Levels/Level" + std::to_string(level) + "/Lock");
  };
  EXPECT_TRUE(interactable("Canvas/Levels/Level1"));
  for (int level = 2; level <= 10; ++level) {
    EXPECT_FALSE(interactable("Canvas/Levels/Level" + std::to_string(level))) << level;
    EXPECT_TRUE(lock(level)) << level;
  }
  engine().settings().set("LevelLocked3", 1);  // as a won level 3 writes it
  // One frame is enough for the screen to pick up the new key; the scene is not loaded again.
  frame();
  EXPECT_TRUE(interactable("Canvas/Levels/Level4"));
  EXPECT_FALSE(lock(4));
  EXPECT_FALSE(interactable("Canvas/Levels/Level5"));
}

TEST_F(MenusTest, LevelNumbersAreOneBasedAndStoredZeroBased) {
  struct Case {
    int level;
    int stored;
  };
  for (const Case& c : {Case{1, 0}, Case{4, 3}, Case{10, 9}}) {
    SCOPED_TRACE(c.level);
    boot();
    start("LevelSelection");
    // The log capture keeps lines from earlier rounds, so the count taken here is the index of the
    // first line SelectLevel adds.
    const std::size_t lines = log_.lines().size();
    ASSERT_TRUE(engine().send_message("LevelController", "SelectLevel", c.level));
    EXPECT_EQ(log_.lines()[lines], "选择关卡:" + std::to_string(c.level));
    EXPECT_EQ(key("CurrentLevel"), c.stored);
    EXPECT_TRUE(active("Canvas/LoadingPanel"));
    EXPECT_EQ(clicks("LevelController"), 1);
    until_scene("GamePlay");
  }
}

// Each round presses the lock of level 5, answers the dialog and checks the key LevelLocked4, the
// button, the lock and the log together. They must agree: all unlocked after a reward, all
// unchanged otherwise.
TEST_F(MenusTest, ALockedLevelOpensAfterAWatchedVideo) {
  // From the first scene, so that the facade is there as in the game.
  struct Case {
    const char* name;
    engine::DesktopHost::Answer answer;
    const char* button;
    bool unlocked;
  };
  using A = engine::DesktopHost::Answer;
  // The declined case keeps the rewarding answer, so a level that stays locked there is due to the
  // No button alone.
  for (const Case& c : {Case{"watched", A::Reward, "Button_Yes", true},
                        Case{"failed", A::Fail, "Button_Yes", false},
                        Case{"declined", A::Reward, "Button_No", false}}) {
    SCOPED_TRACE(c.name);
    // The later cases expect LevelLocked4 to be 0 although the watched case stored 1, so each
    // round depends on starting from fresh settings.
    boot();
    start("MainMenu");
    const std::size_t lines = log_.lines().size();  // the capture spans every case
    host().set_answer(c.answer);
    // Going on from the main menu, instead of starting here, brings along the persistent object
    // that holds the reward dialog.
    engine().load_scene_now("LevelSelection");
    frame();
    click("Canvas/Levels/Level5/Lock");
    const std::string dialog = "AdManager/CustomCanvas/Panel/RewardDialog";
    ASSERT_TRUE(active(dialog));
    EXPECT_EQ(text(dialog + "/Text_Dialog"), "观看视频解锁关卡");
    click(dialog + "/" + std::string(c.button));
    seconds(1);
    EXPECT_EQ(key("LevelLocked4"), c.unlocked ? 1 : 0);
    EXPECT_EQ(interactable("Canvas/Levels/Level5"), c.unlocked);
    EXPECT_EQ(active("Canvas/Levels/Level5/Lock"), !c.unlocked);
    // The search begins at the lines added in this round; from the top it would find the message
    // of the watched case and fail the other two.
    const bool logged = std::find(log_.lines().begin() + static_cast<long>(lines),
                                  log_.lines().end(), "解锁关卡:5") != log_.lines().end();
    EXPECT_EQ(logged, c.unlocked);
    // Time must run at normal speed again once the dialog is answered, whichever way it went.
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);
    EXPECT_EQ(key("UnlockLevels"), 0);  // the win counter is not the video's
  }
}

// Buy and Select take turns: a gun shows Buy until its key is stored, then Select. Gun keys count
// from 1 but CurrentGun counts from 0, so buying the third gun writes Gun3 and choosing it stores
// 2.
TEST_F(MenusTest, GunsAreBrowsedUnlockedAndChosen) {
  start("GunSelection");
  const std::string panel = "Canvas/GunPanel/";
  auto gun_shown = [&](int n) { return active("Guns/Gun" + std::to_string(n)); };
  EXPECT_TRUE(gun_shown(1));
  EXPECT_TRUE(active(panel + "Select"));
  EXPECT_FALSE(active(panel + "Buy"));

  click(panel + "Right");
  EXPECT_FALSE(gun_shown(1));
  EXPECT_TRUE(gun_shown(2));
  EXPECT_TRUE(active(panel + "Buy"));
  EXPECT_FALSE(active(panel + "Select"));
  EXPECT_EQ(text(panel + "Price"), "$1.99");
  EXPECT_TRUE(interactable(panel + "Left"));

  click(panel + "Buy");
  EXPECT_EQ(key("Gun2"), 1);
  // No cash was stored at the start, and the balance still reads 0 after the purchase: it neither
  // blocks the unlock nor goes negative.
  EXPECT_EQ(key("Cash"), 0);
  EXPECT_TRUE(active(panel + "Select"));
  EXPECT_FALSE(active(panel + "Buy"));

  click(panel + "Right");
  EXPECT_EQ(text(panel + "Price"), "$2");
  EXPECT_FALSE(interactable(panel + "Right"));
  // The substr drops the trailing slash to give the path of the panel itself. RightButton is
  // called directly because the on-screen button is off at the last gun.
  at(panel.substr(0, panel.size() - 1)).get_component<GunSelection>()->RightButton();
  EXPECT_TRUE(gun_shown(3));  // still the last gun

  click(panel + "Buy");
  click(panel + "Select");
  EXPECT_EQ(key("CurrentGun"), 2);
  EXPECT_FALSE(gun_shown(3));
  EXPECT_TRUE(active("Canvas/LoadingPanel"));
  until_scene("GamePlay");
}

TEST_F(MenusTest, AGunBoughtEarlierShowsItsSelectButtonAndBuyingGunOneDoesNothing) {
  start("GunSelection", {{"Gun3", 1}});
  auto& screen = *at("Canvas/GunPanel").get_component<GunSelection>();
  // Gun 1 can be selected without a key, so unlocking it must not write one.
  screen.UnlockGunViaMoney();  // gun 1
  EXPECT_EQ(key("Gun1"), 0);
  screen.RightButton();
  screen.RightButton();
  EXPECT_TRUE(active("Canvas/GunPanel/Select"));
  EXPECT_FALSE(active("Canvas/GunPanel/Buy"));
  // Enabling the panel again starts over at gun 1.
  at("Canvas/GunPanel").set_active(false);
  at("Canvas/GunPanel").set_active(true);
  EXPECT_TRUE(active("Guns/Gun1"));
  click("Canvas/GunPanel/Back");
  until_scene("MainMenu");
}

}  // namespace
}  // namespace game_testing
