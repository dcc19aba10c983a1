package mission.host;

/**
 * The Java side of the game's host bridge. The host application puts its
 * running activity into {@link #currentActivity}; the game calls the
 * activity's methods by name. The host answers through {@link #sendMessage},
 * from any thread: the message is queued and delivered to the named scene
 * object on the game's main thread, once per frame.
 */
public final class GameHost {
  /** The host application's running activity; null until it sets one. */
  public static volatile Object currentActivity;

  private GameHost() {}

  /** Runs operation {@code method} with {@code argument} on the scene object {@code object}. */
  public static native void sendMessage(String object, String method, String argument);
}
