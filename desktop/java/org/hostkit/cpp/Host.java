package org.hostkit.cpp;

/**
 * The native host, reached from Java: its main-thread queue and its log. Bound by the host when
 * it starts the VM.
 */
public final class Host {
    private Host() {}

    /**
     * Runs the task on the engine's main thread at the start of its next frame. Safe from any
     * thread. The game's entries that touch its scenes are called only from such tasks.
     */
    public static native void post(Runnable task);

    /** One line in the engine log. Safe from any thread. */
    public static native void log(String line);
}
