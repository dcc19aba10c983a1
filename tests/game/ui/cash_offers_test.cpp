// Upgrades, the weapon purchase dialog, the offers and the grants, on the
// test level.

#include <gtest/gtest.h>

#include "game/mission/WeaponStats.h"
#include "platform/ui/button.h"
#include "tests/game/support/level_fixture.h"

namespace game_testing {
namespace {

using engine::AudioEventKind;

// Checks what spending cash and answering pop-ups does to stored progress, panels, sounds and the
// time scale. Each test seeds the store through start(), acts by clicking a widget or calling the
// UI directly, then reads the result back. saved() reads the store's folder afresh, so it proves
// that a change was written, while key() sees the running settings. Tests that loop over cases
// call start() in each pass, which builds a new engine and store, so no purchase carries over. An
// open offer slows game time to 0.01, so waits under it take a hundred times as many clock
// seconds.
class CashOffersTest : public LevelTest {};

// A step costs 30000 whichever level it starts from, and three steps are the limit. Both upgrades
// go through the same table, so they must keep the same price, limit and sounds.
TEST_F(CashOffersTest, UpgradeSteps) {
  struct Upgrade {
    const char* key;
    const char* button;
    const char* marks;
  };
  struct Case {
    int cash, level;
    int cash_after, level_after;
    const char* sound;  // one-shot played, or empty
  };
  for (const Upgrade& u : {Upgrade{"gunLevel", "UpgradeGun", "GunMark"},
                           Upgrade{"healthLevel", "UpgradeHealth", "HealthMark"}}) {
    for (const Case& c : {Case{29999, 0, 29999, 0, "lose"},   // short by one: refused
                          Case{30000, 0, 0, 1, "click"},      // exactly the price
                          Case{70000, 2, 40000, 3, "click"},  // the third step
                          Case{90000, 3, 90000, 3, ""},       // a fourth: refused silently
                          Case{100, 3, 100, 3, "lose"}}) {    // cash is tested first
      SCOPED_TRACE(std::string(u.key) + " " + std::to_string(c.cash) + " " +
                   std::to_string(c.level));
      start({{"CurrentLevel", 3}, {"Cash", c.cash}, {u.key, c.level}});
      const std::string button = std::string("Canvas/HUD/") + u.button;
      // At a level start the marks show what was bought, and the button goes at 3.
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(active("Canvas/HUD/" + std::string(u.marks) + std::to_string(i)), i < c.level);
      EXPECT_EQ(active(button), c.level < 3);
      // At level 3 the button is hidden and can't be clicked, so the handler is called by its
      // registered name to reach the refusal behind it. The first letter of the key picks which
      // one: 'g' for gunLevel, otherwise health.
      if (c.level < 3)
        click(button);
      else
        ui().component_class()
            ->find_operation(u.key[0] == 'g' ? "gunUpgrade" : "healthUpgrade")
            ->call(ui(), {});
      EXPECT_EQ(saved("Cash"), c.cash_after);
      EXPECT_EQ(saved(u.key), c.level_after);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(active("Canvas/HUD/" + std::string(u.marks) + std::to_string(i)),
                  i < c.level_after);
      EXPECT_EQ(active(button), c.level_after < 3);
      // Both sounds are counted in every case, so a purchase that also played the refusal, or a
      // silent case that played either, fails here.
      EXPECT_EQ(sounds(AudioEventKind::OneShot, "GameController", "lose"),
                std::string(c.sound) == "lose" ? 1 : 0);
      EXPECT_EQ(sounds(AudioEventKind::OneShot, "GameController", "click"),
                std::string(c.sound) == "click" ? 1 : 0);
      // A purchase rewrites one of the two cash labels: from 70000, CoinsText turns to 40000 while
      // CashText keeps the 70000 it got at the start.
      if (c.level_after != c.level) {
        EXPECT_EQ(text("Canvas/HUD/CoinsText"), std::to_string(c.cash_after));
        EXPECT_EQ(text("Canvas/HUD/CashText"), std::to_string(c.cash));  // not refreshed
      }
    }
  }
}

// The cash equals the price of 5000, so the purchase must go through at the boundary and leave 0.
TEST_F(CashOffersTest, BuyingThePickedUpWeapon) {
  start({{"CurrentLevel", 1}, {"Cash", 5000}});
  ui().ShowBuyGunDialouge(1);
  EXPECT_TRUE(active("Canvas/BuyGunDialog"));
  EXPECT_FALSE(at("Canvas/HUD/Gun1").get_component<engine::Button>()->interactable);
  click("Canvas/BuyGunDialog/Buy");
  EXPECT_EQ(saved("Cash"), 0);
  EXPECT_EQ(saved("Weapon1"), 1);
  EXPECT_FALSE(active("Canvas/BuyGunDialog"));
  EXPECT_TRUE(at("Canvas/HUD/Gun1").get_component<engine::Button>()->interactable);
  EXPECT_FALSE(at("Weapons/Bazooka").get_component<WeaponStats>()->locked);
  EXPECT_EQ(text("Canvas/HUD/CashText"), "5000");
  // Longer than the roughly one second after which a refused purchase loses the level, so a loss
  // wrongly scheduled by a successful one would show by now.
  seconds(2);
  EXPECT_FALSE(gm().gameOver);
  EXPECT_FALSE(active("Canvas/LoseDialog"));
}

// Touching an owned weapon while the dialog offers another must not change
// what "Buy" pays for, and nothing is ever charged for a weapon owned.
TEST_F(CashOffersTest, BuyPaysForWhatTheOpenDialogOffers) {
  // Enough cash for either weapon, so the balance tells which was charged: 25000 is left after the
  // bazooka, 10000 would be left after the machine gun at 20000.
  start({{"CurrentLevel", 1}, {"Cash", 30000}, {"Weapon2", 1}});
  ui().ShowBuyGunDialouge(1);  // the bazooka, 5000
  ui().ShowBuyGunDialouge(2);  // the owned machine gun touched meanwhile
  EXPECT_TRUE(active("Canvas/BuyGunDialog"));
  EXPECT_EQ(field(ui(), "selected_gun"), 1);
  click("Canvas/BuyGunDialog/Buy");
  EXPECT_EQ(saved("Cash"), 25000);
  EXPECT_EQ(saved("Weapon1"), 1);
  EXPECT_EQ(saved("Weapon2"), 1);
  // With the dialog closed, an owned weapon is still recorded as touched, and
  // a stray "Buy" charges nothing.
  ui().ShowBuyGunDialouge(2);
  EXPECT_EQ(field(ui(), "selected_gun"), 2);
  // Called directly, since the button lies inside the closed dialog.
  ui().BuyGun();
  EXPECT_EQ(saved("Cash"), 25000);
}

// One short of the machine gun's price of 20000. The refusal leaves the cash alone and keeps the
// dialog up with its message until the loss replaces both.
TEST_F(CashOffersTest, ShortCashShowsTheMessageThenLosesTheLevel) {
  start({{"CurrentLevel", 2}, {"Cash", 19999}});
  ui().ShowBuyGunDialouge(2);
  EXPECT_EQ(text("Canvas/BuyGunDialog/BuyText"), "购买 机枪 需要 $20000");
  click("Canvas/BuyGunDialog/Buy");
  EXPECT_TRUE(active("Canvas/BuyGunDialog/NotEnoughCash"));
  EXPECT_EQ(key("Cash"), 19999);
  // The two waits bracket the delay: with the frame run by the click, no loss at about 0.92 s, and
  // the loss by about 1.12 s.
  seconds(0.9);
  EXPECT_FALSE(active("Canvas/LoseDialog"));
  seconds(0.2);
  EXPECT_TRUE(active("Canvas/LoseDialog"));
  EXPECT_FALSE(active("Canvas/BuyGunDialog"));
  EXPECT_FALSE(active("Canvas/BuyGunDialog/NotEnoughCash"));
  EXPECT_EQ(key("Weapon2"), 0);
}

// Unlike a refused purchase, closing has no delay: the loss must show within the single frame that
// click() runs.
TEST_F(CashOffersTest, ClosingTheDialogLosesTheLevel) {
  start({{"CurrentLevel", 1}});
  ui().ShowBuyGunDialouge(1);
  click("Canvas/BuyGunDialog/Close");
  EXPECT_TRUE(active("Canvas/LoseDialog"));
  EXPECT_FALSE(active("Canvas/BuyGunDialog"));
}

// A stored 2 counts as owned just as 1 does. The touch is still recorded in selected_gun though no
// dialog opens.
TEST_F(CashOffersTest, AnOwnedWeaponOpensNoDialog) {
  for (int owned : {1, 2}) {
    start({{"CurrentLevel", 1}, {"Weapon1", owned}});
    ui().ShowBuyGunDialouge(1);
    EXPECT_FALSE(active("Canvas/BuyGunDialog")) << owned;
    EXPECT_EQ(field(ui(), "selected_gun"), 1);
  }
}

TEST_F(CashOffersTest, HealthOfferOncePerSceneOnPhones) {
  struct Case {
    engine::PlatformKind platform;
    bool offered;
  };
  for (const Case& c :
       {Case{engine::PlatformKind::Android, true}, Case{engine::PlatformKind::IOS, true},
        Case{engine::PlatformKind::Desktop, false}}) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    start({{"CurrentLevel", 3}}, c.platform);
    // Health starts at 90 here, so 80 leaves exactly 10 and the next 5 crosses the threshold.
    gm().ReducePlayerHealth(80);  // 10 left: not below 10
    EXPECT_FALSE(active("Canvas/MoreHealthDialog"));
    gm().ReducePlayerHealth(5);
    EXPECT_EQ(active("Canvas/MoreHealthDialog"), c.offered);
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), c.offered ? 0.01f : 1.0f);
    if (!c.offered) continue;
    click("Canvas/MoreHealthDialog/No");
    EXPECT_FALSE(active("Canvas/MoreHealthDialog"));
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);
    // The grant is called without a video, after the offer was declined; it sets health to 100
    // whatever was left.
    ui().RewardedVideoCallBackForHealth();
    EXPECT_FLOAT_EQ(gm().playerHealth, 100);
    EXPECT_FLOAT_EQ(slider("Canvas/HUD/HealthBar"), 5);  // the bar waits for the next change
    // 100 - 95 leaves 5, low enough for an offer, so only the once-per-scene rule keeps the dialog
    // closed.
    gm().ReducePlayerHealth(95);
    EXPECT_FALSE(active("Canvas/MoreHealthDialog"));  // shown once per scene
    EXPECT_FLOAT_EQ(slider("Canvas/HUD/HealthBar"), 5);
  }
}

// The grant is a fixed 100, not clamped to the bar: at healthLevel 1 the bar tops out at 65 and
// stays at 45 after the hit of 20, while playerHealth becomes 100.
TEST_F(CashOffersTest, TheHealthGrantGoesPastTheUpgradedMaximum) {
  struct Case {
    int health_level;
    float bar_max;
  };
  for (const Case& c : {Case{1, 65}, Case{2, 85}}) {
    SCOPED_TRACE(c.health_level);
    start({{"CurrentLevel", 3}, {"healthLevel", c.health_level}});
    gm().ReducePlayerHealth(20);
    ui().RewardedVideoCallBackForHealth();
    EXPECT_FLOAT_EQ(gm().playerHealth, 100);
    const auto* bar = at("Canvas/HUD/HealthBar").get_component<engine::Slider>();
    EXPECT_FLOAT_EQ(bar->max_value, c.bar_max);
    EXPECT_FLOAT_EQ(bar->value(), c.bar_max - 20);  // untouched until the next change
  }
}

// The loss is timed in game time, so the slowed clock of the open offer holds it back; answering
// the offer lets it come but doesn't prevent it.
TEST_F(CashOffersTest, TheKillingHitOpensTheOfferAndTheLossWaits) {
  start({{"CurrentLevel", 3}}, engine::PlatformKind::Android);
  gm().ReducePlayerHealth(200);
  EXPECT_TRUE(gm().gameOver);
  EXPECT_TRUE(active("Canvas/MoreHealthDialog"));
  seconds(100);  // one game second
  EXPECT_FALSE(active("Canvas/LoseDialog"));
  click("Canvas/MoreHealthDialog/Watch");
  EXPECT_FALSE(active("Canvas/MoreHealthDialog"));
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);
  // With the one game second already spent, this makes 3.1, just past the 3 s delay.
  seconds(2.1);
  EXPECT_TRUE(active("Canvas/LoseDialog"));
}

// When the offer of a killing hit is still open as the loss comes, it closes
// with the lose panel: its buttons must not set the level running again
// behind that panel.
TEST_F(CashOffersTest, TheLosePanelClosesAnOpenOfferAndTimeStaysStopped) {
  start({{"CurrentLevel", 3}}, engine::PlatformKind::Android);
  gm().ReducePlayerHealth(200);
  ASSERT_TRUE(active("Canvas/MoreHealthDialog"));
  // 300.5 s at 0.01 is 3.005 game seconds. The coarse 0.25 s step needs 1202 frames where 0.02
  // would need 15025.
  seconds(300.5, 0.25f);  // the 3 s before the loss, at 0.01
  ASSERT_TRUE(active("Canvas/LoseDialog"));
  EXPECT_FALSE(active("Canvas/MoreHealthDialog"));
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0);
  // Both answers normally restore the time scale to 1. They are called directly because the closed
  // offer's buttons can't be clicked, and neither may lift the stop.
  ui().ShowRewardedVideoForHealth();
  ui().RewardedVideoNo();
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0);
  // Exact equality is meant: at scale 0 the frames still run but must add nothing to game time.
  const double before = engine::Time::time();
  frames(10);
  EXPECT_EQ(engine::Time::time(), before);
}

// Opened directly, because low health brings up no offer on the desktop. Watching there must leave
// the dialog open and time slowed.
TEST_F(CashOffersTest, WatchingForHealthDoesNothingOffPhones) {
  start({{"CurrentLevel", 3}});
  ui().ShowHealthPopUp();
  ui().ShowRewardedVideoForHealth();
  EXPECT_TRUE(active("Canvas/MoreHealthDialog"));
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0.01f);
}

TEST_F(CashOffersTest, TimeOfferAndGrants) {
  start({{"CurrentLevel", 3}, {"coins", 4}});
  ui().ShowTimePopUp();
  EXPECT_TRUE(active("Canvas/MoreTimeDialog"));
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0.01f);
  click("Canvas/MoreTimeDialog/No");
  EXPECT_FALSE(active("Canvas/MoreTimeDialog"));
  EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1);

  ui().RewardedVideoCallBackForCoins();
  EXPECT_EQ(saved("coins"), 5);

  // The grant sets the time left to 60 and doesn't add to it: about 200 s remain here, yet 60 is
  // expected, and a second grant gives 60 again, not 120. It also restarts a stopped timer.
  timer().StartTimer(200);
  frames(5);
  ui().RewardedVideoCallBackForTime();
  EXPECT_FLOAT_EQ(timer().timeLeft, 60);
  timer().stop = true;
  ui().RewardedVideoCallBackForTime();
  EXPECT_FALSE(timer().stop);
  EXPECT_FLOAT_EQ(timer().timeLeft, 60);
}

}  // namespace
}  // namespace game_testing
