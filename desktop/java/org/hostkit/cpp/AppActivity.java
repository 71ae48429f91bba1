package org.hostkit.cpp;

import java.net.Inet4Address;
import java.net.InetAddress;
import java.net.NetworkInterface;
import java.net.SocketException;
import java.security.SecureRandom;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Enumeration;
import java.util.List;

/**
 * The desktop's stand-in for the phone's activity: the class the game's configuration names
 * ("javaStr"), with every static method the game calls. It answers what a desktop can: the
 * network from the machine's interfaces, no battery (mains), no IMEI, and a WeChat that
 * authorises at once but cannot pay. Answers that a phone gives later (WeChat's login code and
 * payment result) are handed to the game's entries on the engine's main thread at a later frame.
 *
 * <p>System properties set by the launcher: "hostkit.wechat.installed" ("false": WeChat is
 * missing), "hostkit.wechat.payResult" (the payment result code, -2 "cancelled" by default).
 */
public final class AppActivity {
    /** Network states the game knows: 0 none, 2 wireless or local network. */
    static final int NET_NONE = 0;
    static final int NET_LOCAL = 2;
    /** A desktop runs on mains power: a full battery. */
    static final int BATTERY_MAINS = 100;
    /** WeChat's result code for a payment the user did not complete. */
    static final int PAY_CANCELLED = -2;
    /** Commands of the game: the account panel is open; a downloaded package is to be installed. */
    static final int COMMAND_PANEL_OPEN = 2000;
    static final int COMMAND_INSTALL_PACKAGE = 1000;

    private static final SecureRandom RANDOM = new SecureRandom();
    private static AppActivity instance;

    private AppActivity() {}

    /** The game's entry for the link the application was opened with. */
    public native void responseJumpRoomData(String link);

    /**
     * Called by the launcher once the game is loaded: reports the network state and the battery
     * level, and the launch link when there is one ("" for none).
     */
    public static void onLaunch(String link) {
        synchronized (AppActivity.class) {
            if (instance == null) {
                instance = new AppActivity();
            }
        }
        final int state = hasNetwork() ? NET_LOCAL : NET_NONE;
        Host.post(() -> CommonNative.setNetworkState(state));
        Host.post(() -> CommonNative.setBatteryChanged(BATTERY_MAINS));
        if (link != null && !link.isEmpty()) {
            final AppActivity activity = instance;
            Host.post(() -> activity.responseJumpRoomData(link));
        }
    }

    // --- WeChat ---

    /** Starts a WeChat login: WeChat answers with an authorisation code, or is missing. */
    public static void requestLoginWX() {
        if (!weChatInstalled()) {
            Host.log("desktop WeChat: not installed");
            Host.post(CommonNative::responseWXNotInstalled);
            return;
        }
        final String code = newCode();
        Host.log("desktop WeChat: login authorised");
        Host.post(() -> CommonNative.responseLoginWXCode(0, code));
    }

    /** Shares a link with a title, a text and a thumbnail picture. */
    public static void requestShareToWX(String link, String title, String text, String thumb) {
        Host.log("desktop WeChat: link shared: " + link);
    }

    /** Shares a picture with a title and a text. */
    public static void requestShareToWX(String title, String text, String imagePath) {
        Host.log("desktop WeChat: picture shared: " + imagePath);
    }

    /** Pays a prepared order; the desktop's WeChat has no wallet and answers its result code. */
    public static void requestPay(String prepayId, String nonce, String timestamp, String sign) {
        final int code = Integer.getInteger("hostkit.wechat.payResult", PAY_CANCELLED);
        // The order's fields are not logged: the signature and the order id are the payment's.
        Host.log("desktop WeChat: payment asked, answering " + code);
        Host.post(() -> CommonNative.responsePayWXCode(code));
    }

    // --- the activity's commands and device queries ---

    public static void Command(int command, String argument) {
        if (command == COMMAND_PANEL_OPEN) {
            Host.log("desktop: account panel open");
        } else if (command == COMMAND_INSTALL_PACKAGE) {
            Host.log("desktop: the package " + argument + " cannot be installed on a desktop");
        } else {
            Host.log("desktop: unknown command " + command);
        }
    }

    public static boolean checkNetwork(int kind) {
        return hasNetwork();
    }

    /** The first IPv4 address of a running interface other than loopback, or "". */
    public static String getIp() {
        for (NetworkInterface nic : upInterfaces()) {
            for (InetAddress address : Collections.list(nic.getInetAddresses())) {
                if (address instanceof Inet4Address) {
                    return address.getHostAddress();
                }
            }
        }
        return "";
    }

    /** The hardware address of the first running interface other than loopback, or "". */
    public static String getMac() {
        for (NetworkInterface nic : upInterfaces()) {
            byte[] mac;
            try {
                mac = nic.getHardwareAddress();
            } catch (SocketException e) {
                continue;
            }
            if (mac == null || mac.length == 0) {
                continue;
            }
            StringBuilder text = new StringBuilder();
            for (byte b : mac) {
                if (text.length() > 0) {
                    text.append(':');
                }
                text.append(String.format("%02x", b & 0xff));
            }
            return text.toString();
        }
        return "";
    }

    /** A desktop has no IMEI. */
    public static String getImei() {
        return "";
    }

    // --- helpers ---

    private static boolean weChatInstalled() {
        return !"false".equals(System.getProperty("hostkit.wechat.installed", "true"));
    }

    /** A one-time authorisation code, as WeChat hands out. */
    private static String newCode() {
        byte[] bytes = new byte[16];
        RANDOM.nextBytes(bytes);
        StringBuilder text = new StringBuilder();
        for (byte b : bytes) {
            text.append(String.format("%02x", b & 0xff));
        }
        return text.toString();
    }

    private static boolean hasNetwork() {
        return !upInterfaces().isEmpty();
    }

    private static List<NetworkInterface> upInterfaces() {
        List<NetworkInterface> up = new ArrayList<>();
        try {
            Enumeration<NetworkInterface> all = NetworkInterface.getNetworkInterfaces();
            if (all == null) {
                return up;
            }
            for (NetworkInterface nic : Collections.list(all)) {
                if (nic.isUp() && !nic.isLoopback()) {
                    up.add(nic);
                }
            }
        } catch (SocketException e) {
            // No interface list: the machine has no network to report.
        }
        return up;
    }
}
