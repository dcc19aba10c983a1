package mission.promo;

import java.util.ArrayList;
import java.util.List;
import mission.test.TestActivity;

/** A cross-promotion plug-in for the tests: records its calls in order. */
public class CrossPromotion {
  private static final CrossPromotion INSTANCE = new CrossPromotion();
  public static volatile boolean initAnswer = true;
  public static volatile boolean initThrows = false;
  private static final List<String> calls = new ArrayList<>();

  public static synchronized String takeCalls() {
    String all = String.join("|", calls);
    calls.clear();
    return all;
  }

  private static synchronized void record(String call) {
    calls.add(call);
  }

  public static CrossPromotion instance() {
    record("instance");
    return INSTANCE;
  }

  public boolean init(String key, String device, TestActivity activity, String objectName) {
    if (initThrows) throw new IllegalArgumentException("unknown application key");
    record("init:" + key + "," + device + "," + (activity != null) + "," + objectName);
    return initAnswer;
  }

  public boolean showInterstitial(int scene) {
    record("showInterstitial:" + scene);
    return scene != 0;
  }

  public void loadInterstitialForScene(int scene) {
    record("loadInterstitialForScene:" + scene);
  }

  public void sendStatsOnPause(String device) {
    record("sendStatsOnPause:" + device);
  }
}
