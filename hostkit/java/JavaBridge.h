#pragma once
// The bridge to the application's Java side: static methods looked up by class, method name and
// signature, called with int and string arguments, and Java strings made from and read back as
// UTF-8. There is no Java VM here: the Java side is a registry in which a test (or the desktop
// launcher) declares the methods that exist and what each answers; every call is recorded.
// A lookup of a method nobody declared fails, is logged and recorded as a miss, and nothing runs.
//
// Signatures use the Java notation for the forms the game calls: arguments "I" (int) and
// "Ljava/lang/String;" (string); results "V", "I", "Z" (boolean) and "Ljava/lang/String;".
//   "()V", "(ILjava/lang/String;)V", "(I)Z", "()Ljava/lang/String;", ...
// Safe from any thread; a call runs its handler on the calling thread, outside the bridge's lock.
//
// The desktop launcher puts a real Java VM behind the game-side operations (useBackend with a
// JniBackend); the registry, its declarations and its call log then stand aside.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace hostkit {

// The process's Java virtual machine, an opaque handle passed on to the voice SDK.
class JavaVm {
public:
    JavaVm(const JavaVm&) = delete;
    JavaVm& operator=(const JavaVm&) = delete;

private:
    friend class JavaBridge;
    JavaVm() = default;
};

// Handles Java hands to native entry points as their second argument; nothing reads them.
struct JavaClassHandle;
using JavaClass = JavaClassHandle*;
struct JavaObjectHandle;
using JavaObject = JavaObjectHandle*;

// A Java string reference; made by JavaBridge::newString (or returned by a string method) and
// valid until released. The null reference (id 0) stands for Java's null.
struct JavaString {
    std::uint64_t id = 0;
    bool isNull() const { return id == 0; }
};

// A value on the Java side: an argument as a handler sees it, or a handler's answer.
class JavaValue {
public:
    enum class Kind { None, Int, Bool, Text };

    JavaValue() = default;
    JavaValue(int v) : kind_(Kind::Int), int_(v) {}
    JavaValue(bool v) : kind_(Kind::Bool), bool_(v) {}
    JavaValue(std::string v) : kind_(Kind::Text), text_(std::move(v)) {}
    JavaValue(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}

    Kind kind() const { return kind_; }
    bool isNone() const { return kind_ == Kind::None; }
    int asInt() const { return kind_ == Kind::Int ? int_ : 0; }
    bool asBool() const { return kind_ == Kind::Bool && bool_; }
    const std::string& asText() const { return text_; } // "" unless a text
    // Readable form for logs and test messages: 5, true, "text", null.
    std::string describe() const;

    bool operator==(const JavaValue& o) const {
        return kind_ == o.kind_ && int_ == o.int_ && bool_ == o.bool_ && text_ == o.text_;
    }
    bool operator!=(const JavaValue& o) const { return !(*this == o); }

private:
    Kind kind_ = Kind::None;
    int int_ = 0;
    bool bool_ = false;
    std::string text_;
};

// An argument passed to a static call: an int or a Java string reference.
class JavaArg {
public:
    JavaArg(int v) : isString_(false), int_(v) {}
    JavaArg(JavaString s) : isString_(true), string_(s) {}
    bool isString() const { return isString_; }
    int intValue() const { return int_; }
    JavaString stringValue() const { return string_; }

private:
    bool isString_;
    int int_ = 0;
    JavaString string_;
};

// What a static method answers: "V", "I", "Z" or "Ljava/lang/String;".
enum class JavaForm { Void, Int, Bool, Text };

// A parsed signature of the forms above.
struct JavaSignature {
    std::vector<bool> stringArgs; // per argument: true for a string, false for an int
    JavaForm result = JavaForm::Void;
};

// false for anything outside the forms ("(J)V", "()Ljava/lang/Object;", "(I", ...).
bool parseJavaSignature(const std::string& signature, JavaSignature& out);
// "" when `args` fit the signature and `form` is its result; otherwise what does not fit, for a
// log line ("called with 2 arguments", "argument 1 has the wrong type", ...).
std::string javaCallFault(const JavaSignature& signature, const std::vector<JavaArg>& args,
                          JavaForm form);

class JavaBackend;

// A found static method; valid for calls while the method stays declared.
struct JavaMethod {
    std::string className;
    std::string name;
    std::string signature;
};

// One recorded call; string arguments as their text (null strings as None).
struct JavaCall {
    std::string className;
    std::string name;
    std::string signature;
    std::vector<JavaValue> args;
    // "Command(ILjava/lang/String;)V 2000 \"null\"": name, signature, then each argument.
    std::string describe() const;
};

class JavaBridge {
public:
    // A declared method's body: gets the arguments, answers the result (None for "V").
    using Handler = std::function<JavaValue(const std::vector<JavaValue>& args)>;

    static JavaBridge& get();

    JavaVm* vm();

    // Puts `backend` behind the game-side operations below; null goes back to the registry.
    // Set before the game makes its first Java call and cleared before the backend goes.
    void useBackend(JavaBackend* backend);
    JavaBackend* backend() const;

    // --- what the game uses ---
    // false (logged, recorded in misses()) when no such method is declared; `out` is untouched.
    bool findStaticMethod(const std::string& className, const std::string& name,
                          const std::string& signature, JavaMethod& out);
    // Each checks the arguments against the method's signature and its result form; on a
    // mismatch, an unknown string reference or a method no longer declared it logs, calls nothing
    // and answers the default (false, 0, null string). A returned string is a new reference the
    // caller releases.
    bool callStaticVoid(const JavaMethod& method, const std::vector<JavaArg>& args);
    int callStaticInt(const JavaMethod& method, const std::vector<JavaArg>& args);
    bool callStaticBool(const JavaMethod& method, const std::vector<JavaArg>& args);
    JavaString callStaticString(const JavaMethod& method, const std::vector<JavaArg>& args);

    // Java strings (bytes are kept as given).
    JavaString newString(const std::string& utf8);
    // The text of a live reference; "" (logged) for a released or unknown one, "" for null.
    std::string utf8(JavaString s) const;
    // false (logged) for a reference that is not live; releasing null does nothing.
    bool releaseString(JavaString s);
    size_t liveStringCount() const;

    // --- test side ---
    // Declares (or replaces) a method. false (logged) for a signature outside the forms above,
    // or an empty class or method name.
    bool declareStatic(const std::string& className, const std::string& name,
                       const std::string& signature, Handler handler);
    // A method that always answers `answer` (None for void methods).
    bool declareStatic(const std::string& className, const std::string& name,
                       const std::string& signature, JavaValue answer);
    bool removeStatic(const std::string& className, const std::string& name,
                      const std::string& signature);
    std::vector<JavaCall> calls() const;
    // Lookups that found nothing, as "class.name signature".
    std::vector<std::string> misses() const;
    void clearCalls(); // calls and misses

    // No methods, no calls, no strings.
    void reset();

private:
    struct Declared {
        JavaSignature signature;
        Handler handler;
    };
    using Key = std::tuple<std::string, std::string, std::string>;

    JavaBridge() = default;
    // Runs the method when the call fits; false when it did not run.
    bool invoke(const JavaMethod& method, const std::vector<JavaArg>& args, JavaForm form,
                JavaValue& answer);

    JavaVm vm_;
    std::atomic<JavaBackend*> backend_{nullptr};
    mutable std::mutex mutex_;
    std::map<Key, Declared> methods_;
    std::map<std::uint64_t, std::string> strings_;
    std::uint64_t nextString_ = 1;
    std::vector<JavaCall> calls_;
    std::vector<std::string> misses_;
};

// The environment handed to native entry points; it offers the string calls of the bridge.
using JavaEnv = JavaBridge;

// Releases its string reference when it goes out of scope.
class ScopedJavaString {
public:
    ScopedJavaString(JavaBridge& bridge, const std::string& utf8)
        : bridge_(bridge), string_(bridge.newString(utf8)) {}
    // Takes over a reference made elsewhere (a string method's result).
    ScopedJavaString(JavaBridge& bridge, JavaString adopted) : bridge_(bridge), string_(adopted) {}
    ~ScopedJavaString() { bridge_.releaseString(string_); }
    ScopedJavaString(const ScopedJavaString&) = delete;
    ScopedJavaString& operator=(const ScopedJavaString&) = delete;

    JavaString get() const { return string_; }
    std::string text() const { return bridge_.utf8(string_); }

private:
    JavaBridge& bridge_;
    JavaString string_;
};

} // namespace hostkit
