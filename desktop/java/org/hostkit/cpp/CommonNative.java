package org.hostkit.cpp;

/** The game's entries for the platform's reports: device state, WeChat login and payment. */
public final class CommonNative {
    private CommonNative() {}

    public static native void setNetworkState(int state);

    public static native void setBatteryChanged(int level);

    public static native void responsePayWXCode(int code);

    public static native void responseLoginWXCode(int errCode, String code);

    public static native void responseWXNotInstalled();

    public static native void responsePhoneCallBack();
}
