/*
 * Carries static Java calls either to an installed backend or to a registry of handlers that
 * records them. In the registry a method is declared first, then found, then called through
 * invoke, which checks the arguments, records the call and runs the handler. Strings are passed as
 * ids into a table of live texts and stay there until released or reset. One mutex guards the
 * registry, strings and records; handlers and most logging run outside it. Declarations and
 * records belong to the registry, so calls sent to a backend do not appear in them.
 */
#include "hostkit/java/JavaBridge.h"

#include "hostkit/base/Log.h"
#include "hostkit/java/JavaBackend.h"

namespace hostkit {

namespace {

const char kStringType[] = "Ljava/lang/String;";
// sizeof counts the closing null character, which is not part of the type name, hence the minus
// one.
const size_t kStringTypeLen = sizeof kStringType - 1;

std::string methodText(const std::string& className, const std::string& name,
                       const std::string& signature) {
    return className + "." + name + " " + signature;
}

} // namespace

// Accepts int and String parameters and a void, int, boolean or String result; other types are
// refused. "(ILjava/lang/String;)V" gives stringArgs {false, true} and Void: i goes from 1 to 2,
// then by 18 to the ')' at 20. When it returns false, out may be partly filled and must not be
// used.
bool parseJavaSignature(const std::string& signature, JavaSignature& out) {
    out.stringArgs.clear();
    if (signature.empty() || signature[0] != '(') {
        return false;
    }
    size_t i = 1;
    while (i < signature.size() && signature[i] != ')') {
        if (signature[i] == 'I') {
            out.stringArgs.push_back(false);
            ++i;
        } else if (signature.compare(i, kStringTypeLen, kStringType) == 0) {
            out.stringArgs.push_back(true);
            i += kStringTypeLen;
        } else {
            return false;
        }
    }
    if (i >= signature.size()) {
        return false; // no closing parenthesis
    }
    std::string ret = signature.substr(i + 1);
    if (ret == "V") {
        out.result = JavaForm::Void;
    } else if (ret == "I") {
        out.result = JavaForm::Int;
    } else if (ret == "Z") {
        out.result = JavaForm::Bool;
    } else if (ret == kStringType) {
        out.result = JavaForm::Text;
    } else {
        return false;
    }
    return true;
}

// Returns "" when the call fits, otherwise a phrase meant to follow the method's name in a log
// line. The count is compared before the loop, which indexes both lists by the same i.
std::string javaCallFault(const JavaSignature& signature, const std::vector<JavaArg>& args,
                          JavaForm form) {
    if (signature.result != form) {
        return "called for a result its signature does not have";
    }
    if (signature.stringArgs.size() != args.size()) {
        return "called with " + std::to_string(args.size()) + " arguments";
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].isString() != signature.stringArgs[i]) {
            return "argument " + std::to_string(i + 1) + " has the wrong type";
        }
    }
    return "";
}

// Text is quoted so that the string "null" or "12" can be told from a null or a number.
std::string JavaValue::describe() const {
    switch (kind_) {
    case Kind::Int:
        return std::to_string(int_);
    case Kind::Bool:
        return bool_ ? "true" : "false";
    case Kind::Text:
        return "\"" + text_ + "\"";
    case Kind::None:
        break;
    }
    return "null";
}

std::string JavaCall::describe() const {
    // A call of "show" with "(I)V" and the argument 3 reads "show(I)V 3". The class name is left
    // out.
    std::string out = name + signature;
    for (const auto& a : args) {
        out += " " + a.describe();
    }
    return out;
}

JavaBridge& JavaBridge::get() {
    static JavaBridge bridge;
    return bridge;
}

JavaVm* JavaBridge::vm() {
    return &vm_;
}

void JavaBridge::useBackend(JavaBackend* backend) {
    // Null switches back to the registry. A call that has already fetched its backend finishes
    // with the old one, so that object must outlive such calls.
    backend_.store(backend);
}

JavaBackend* JavaBridge::backend() const {
    return backend_.load();
}

bool JavaBridge::declareStatic(const std::string& className, const std::string& name,
                               const std::string& signature, Handler handler) {
    // The signature is parsed once here and kept with the handler, so invoke can check arguments
    // without parsing it again.
    Declared d;
    if (className.empty() || name.empty() || !handler ||
        !parseJavaSignature(signature, d.signature)) {
        log("java: cannot declare %s: bad name, signature or handler",
            methodText(className, name, signature).c_str());
        return false;
    }
    d.handler = std::move(handler);
    std::lock_guard<std::mutex> lock(mutex_);
    // The signature is part of the key, so overloads of one name are separate entries. Declaring
    // the same key again replaces its handler.
    methods_[Key(className, name, signature)] = std::move(d);
    return true;
}

bool JavaBridge::declareStatic(const std::string& className, const std::string& name,
                               const std::string& signature, JavaValue answer) {
    // The answer is captured by value, and each call returns a copy of it whatever the arguments.
    return declareStatic(className, name, signature,
                         [answer](const std::vector<JavaValue>&) { return answer; });
}

bool JavaBridge::removeStatic(const std::string& className, const std::string& name,
                              const std::string& signature) {
    std::lock_guard<std::mutex> lock(mutex_);
    return methods_.erase(Key(className, name, signature)) > 0;
}

bool JavaBridge::findStaticMethod(const std::string& className, const std::string& name,
                                  const std::string& signature, JavaMethod& out) {
    // The pointer is fetched once and then used, so a switch by another thread between test and
    // call cannot turn it null. The other forwarding methods do the same.
    if (JavaBackend* b = backend()) {
        if (!b->findStaticMethod(className, name, signature)) {
            return false;
        }
        out.className = className;
        out.name = name;
        out.signature = signature;
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (methods_.count(Key(className, name, signature)) != 0) {
            out.className = className;
            out.name = name;
            out.signature = signature;
            return true;
        }
        // Misses are kept as text for misses(), one entry per failed lookup, repeats included. On
        // a miss, out stays as it was.
        misses_.push_back(methodText(className, name, signature));
    }
    log("java: no static method %s", methodText(className, name, signature).c_str());
    return false;
}

// Runs a declared method in the registry. False means that the handler did not run, nothing was
// recorded and answer is unchanged. The method is looked up again here, so one removed after
// findStaticMethod is caught.
bool JavaBridge::invoke(const JavaMethod& method, const std::vector<JavaArg>& args, JavaForm form,
                        JavaValue& answer) {
    const std::string what = methodText(method.className, method.name, method.signature);
    Handler handler;
    JavaCall call;
    std::string fault;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = methods_.find(Key(method.className, method.name, method.signature));
        if (it == methods_.end()) {
            fault = "is not declared";
        } else {
            fault = javaCallFault(it->second.signature, args, form);
            // Argument ids are turned into texts under the lock, so another thread cannot release
            // a string halfway. The first fault ends the loop.
            for (size_t i = 0; i < args.size() && fault.empty(); ++i) {
                if (!args[i].isString()) {
                    call.args.emplace_back(args[i].intValue());
                } else if (args[i].stringValue().isNull()) {
                    // A null string is a legal argument and becomes a value of kind None; only an
                    // id missing from the table is a fault.
                    call.args.emplace_back();
                } else {
                    auto s = strings_.find(args[i].stringValue().id);
                    if (s == strings_.end()) {
                        fault = "argument " + std::to_string(i + 1) + " is a released string";
                    } else {
                        call.args.emplace_back(s->second);
                    }
                }
            }
        }
        if (fault.empty()) {
            // The handler is copied so that it stays alive if its method is removed or redeclared
            // while it runs.
            handler = it->second.handler;
            call.className = method.className;
            call.name = method.name;
            call.signature = method.signature;
            // Recorded before the handler runs, so calls made from inside it come later in the
            // list. It is a copy because call.args is still needed below.
            calls_.push_back(call);
        }
    }
    if (!fault.empty()) {
        log("java: %s %s; nothing called", what.c_str(), fault.c_str());
        return false;
    }
    // Called without the lock, since a handler may use the bridge itself, for instance to make a
    // string, and std::mutex would deadlock on a second lock by the same thread.
    answer = handler(call.args);
    return true;
}

bool JavaBridge::callStaticVoid(const JavaMethod& method, const std::vector<JavaArg>& args) {
    if (JavaBackend* b = backend()) {
        return b->callStaticVoid(method, args);
    }
    JavaValue answer;
    // The handler's answer is dropped; the result tells only whether it was called.
    return invoke(method, args, JavaForm::Void, answer);
}

int JavaBridge::callStaticInt(const JavaMethod& method, const std::vector<JavaArg>& args) {
    if (JavaBackend* b = backend()) {
        return b->callStaticInt(method, args);
    }
    JavaValue answer;
    // A refused call and a method that answers 0 look the same to the caller; only the log tells
    // them apart.
    if (!invoke(method, args, JavaForm::Int, answer)) {
        return 0;
    }
    if (answer.kind() != JavaValue::Kind::Int) {
        log("java: %s answered %s for an int", method.name.c_str(), answer.describe().c_str());
    }
    return answer.asInt();
}

bool JavaBridge::callStaticBool(const JavaMethod& method, const std::vector<JavaArg>& args) {
    if (JavaBackend* b = backend()) {
        return b->callStaticBool(method, args);
    }
    JavaValue answer;
    if (!invoke(method, args, JavaForm::Bool, answer)) {
        return false;
    }
    if (answer.kind() != JavaValue::Kind::Bool) {
        log("java: %s answered %s for a boolean", method.name.c_str(), answer.describe().c_str());
    }
    return answer.asBool();
}

JavaString JavaBridge::callStaticString(const JavaMethod& method,
                                        const std::vector<JavaArg>& args) {
    if (JavaBackend* b = backend()) {
        return b->callStaticString(method, args);
    }
    JavaValue answer;
    if (!invoke(method, args, JavaForm::Text, answer)) {
        return JavaString{};
    }
    if (answer.kind() == JavaValue::Kind::None) {
        return JavaString{}; // the Java method answered null
    }
    if (answer.kind() != JavaValue::Kind::Text) {
        log("java: %s answered %s for a string", method.name.c_str(), answer.describe().c_str());
        return JavaString{};
    }
    // The text becomes a new live string, which the caller must hand to releaseString. invoke has
    // given the lock back by now, so newString can take it.
    return newString(answer.asText());
}

JavaString JavaBridge::newString(const std::string& utf8) {
    if (JavaBackend* b = backend()) {
        return b->newString(utf8);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids count upward and are not handed out again, so a stale handle does not come to mean a
    // newer string.
    JavaString s{nextString_++};
    strings_.emplace(s.id, utf8);
    return s;
}

std::string JavaBridge::utf8(JavaString s) const {
    if (s.isNull()) {
        return "";
    }
    if (JavaBackend* b = backend()) {
        return b->utf8(s);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = strings_.find(s.id);
        if (it != strings_.end()) {
            return it->second;
        }
    }
    log("java: reading string %llu that is not live", static_cast<unsigned long long>(s.id));
    return "";
}

bool JavaBridge::releaseString(JavaString s) {
    // Null counts as released, so callers can pass on a null result without testing it.
    if (s.isNull()) {
        return true;
    }
    if (JavaBackend* b = backend()) {
        return b->releaseString(s);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Erasing doubles as the check: a second release of the same id removes nothing, is logged
        // and returns false.
        if (strings_.erase(s.id) > 0) {
            return true;
        }
    }
    log("java: releasing string %llu that is not live", static_cast<unsigned long long>(s.id));
    return false;
}

size_t JavaBridge::liveStringCount() const {
    if (JavaBackend* b = backend()) {
        return b->liveStringCount();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return strings_.size();
}

std::vector<JavaCall> JavaBridge::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<std::string> JavaBridge::misses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return misses_;
}

// Clears the records but keeps declared methods and live strings, so one setup can serve several
// checks.
void JavaBridge::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    misses_.clear();
}

// The installed backend and the id counter are left alone, so handles from before the reset do not
// match strings made after it.
void JavaBridge::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_.clear();
    strings_.clear();
    calls_.clear();
    misses_.clear();
}

} // namespace hostkit
