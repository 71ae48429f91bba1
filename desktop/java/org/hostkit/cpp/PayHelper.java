package org.hostkit.cpp;

/** The game's entry for a finished payment outside WeChat's own answer. */
public final class PayHelper {
    private PayHelper() {}

    public static native void cppDealPayResult();
}
