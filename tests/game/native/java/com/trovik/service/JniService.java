package com.trovik.service;

import java.util.ArrayList;
import java.util.List;

// A stand-in for the app's native service in the bridge test: it records every call it gets and
// answers the way the real service does, from a thread of its own.
public class JniService {
    private static final List<String> calls = new ArrayList<>();
    private static int instances = 0;
    private static boolean adReady = true;

    public JniService() {
        synchronized (calls) {
            instances++;
        }
    }

    public static native void nativeSendMessage(String method, String message);

    // What the app's activity does at start: load the game's library (its JNI_OnLoad runs). Loaded
    // from Java code, so java.library.path is searched as in the app.
    public static void loadGameLibrary() {
        System.loadLibrary("quellar");
    }

    private static void record(String call) {
        synchronized (calls) {
            calls.add(call);
        }
    }

    // The test reads what arrived and resets it.
    public static String takeCalls() {
        synchronized (calls) {
            String all = String.join("\n", calls);
            calls.clear();
            return all;
        }
    }

    public static int instances() {
        synchronized (calls) {
            return instances;
        }
    }

    public static void setAdReady(boolean ready) {
        adReady = ready;
    }

    // Answers later, from another thread, as the phone's services do.
    private static void answer(final String method, final String message) {
        Thread t = new Thread(() -> nativeSendMessage(method, message));
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    public static void onEvent(int id) { record("onEvent(" + id + ")"); }
    public static void onEvent(int id, String value) { record("onEvent(" + id + ", " + value + ")"); }
    public static void showAD(int type, String placement) {
        record("showAD(" + type + ", " + placement + ")");
        answer("onVideoAdReward", (adReady ? "1" : "0") + "#0#" + placement);
    }
    public static void share(String a, String b, String c) {
        record("share(" + a + ", " + b + ", " + c + ")");
        answer("ShareSuccess", "shared \u00e9\u4e2d\ud83d\ude97");
    }
    public static void setPlayerLevel(int level) { record("setPlayerLevel(" + level + ")"); }
    public static void bonus(int num, int type) { record("bonus(" + num + ", " + type + ")"); }
    public static void buy(String id, int num) { record("buy(" + id + ", " + num + ")"); }
    public static boolean getADStatus(int type) {
        record("getADStatus(" + type + ")");
        answer("SetAdState", adReady ? "1" : "0");
        return adReady;
    }
    public static void hideLogo() { record("hideLogo()"); }
    public static void login() { record("login()"); }
    public static void rate() {
        record("rate()");
        throw new IllegalStateException("rating is not available");
    }
}
