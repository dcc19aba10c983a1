package mission.test;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import mission.host.GameHost;

/**
 * A host activity for the tests: records every call, answers rewarded videos
 * from a Java thread of its own, throws from ADShowBanner and lacks
 * ADShowMobileType.
 */
public class TestActivity {
  public static String platformName = "OPPO";
  /** What a rewarded video answers; null sends no answer. */
  public static volatile String rewardAnswer = "Reward";
  public static volatile String answerTarget = "AdManager";

  private static final List<String> calls = Collections.synchronizedList(new ArrayList<>());
  private static final List<WeakReference<String>> arguments =
      Collections.synchronizedList(new ArrayList<>());

  public static void install() {
    GameHost.currentActivity = new TestActivity();
  }

  public static void uninstall() {
    GameHost.currentActivity = null;
  }

  /** The calls since the last take, joined by "|". */
  public static String takeCalls() {
    synchronized (calls) {
      String all = String.join("|", calls);
      calls.clear();
      return all;
    }
  }

  /** How many reward arguments are still reachable after a collection. */
  public static int reachableArguments() throws InterruptedException {
    for (int round = 0; round < 5; ++round) {
      System.gc();
      Thread.sleep(20);
    }
    int live = 0;
    synchronized (arguments) {
      for (WeakReference<String> r : arguments) if (r.get() != null) ++live;
      arguments.clear();
    }
    return live;
  }

  private static void record(String call) {
    calls.add(call);
  }

  public void ADShowKaiPing() { record("ADShowKaiPing"); }

  public void ADShowBanner() {
    record("ADShowBanner");
    throw new IllegalStateException("banner service down");
  }

  public void ADShowReward(String award) {
    record("ADShowReward:" + award);
    arguments.add(new WeakReference<>(award));
    final String answer = rewardAnswer;
    final String target = answerTarget;
    if (answer == null) return;
    Thread t = new Thread(() -> GameHost.sendMessage(target, "ReceiveRewardFromAndroid", answer));
    t.start();
  }

  public void ADShowNative() { record("ADShowNative"); }
  public void ADShowNative_IntervalTime() { record("ADShowNative_IntervalTime"); }
  public void ADShowNative_IntervalNumber() { record("ADShowNative_IntervalNumber"); }
  public void ADShowChaPing() { record("ADShowChaPing"); }
  public void ADShowQuit() { record("ADShowQuit"); }
  public void MoreExciting() { record("MoreExciting"); }
  public void YinSiZhengCe() { record("YinSiZhengCe"); }
  public void EnableShowBanner() { record("EnableShowBanner"); }
  public void DisableShowBanner() { record("DisableShowBanner"); }
  public void DestroyNativeAd() { record("DestroyNativeAd"); }
}
