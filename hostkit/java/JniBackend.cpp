/*
 * Runs the bridge's game-side operations on a real Java VM, which it creates in the process and
 * destroys with itself. A method must be looked up first, which caches its class, id and parsed
 * signature; a call then checks its arguments against that entry, makes the JNI call and turns a
 * Java exception into a logged default answer. Java strings are kept as global references in a
 * table and known outside by number. Runnables posted from Java wait in a queue shared with the
 * main thread's tasks, so a task left over after the backend has gone finds the queue closed and
 * does nothing.
 */
#include "hostkit/java/JniBackend.h"

#include "hostkit/base/Log.h"
#include "hostkit/base/MainThread.h"
#include "hostkit/java/JavaText.h"

#include <atomic>
#include <set>

namespace hostkit {

namespace {

const char kHostClass[] = "org/hostkit/cpp/Host";
const jint kJniVersion = JNI_VERSION_1_8;

std::atomic<bool> g_started{false}; // a VM was made in this process (there can be one only)
std::atomic<bool> g_vmAlive{false}; // ... and is not destroyed yet
// Lets static functions and posted tasks, which hold no instance, find the backend. It is set
// after init succeeds and cleared early in the destructor.
std::atomic<JniBackend*> g_current{nullptr};

// Detaches a thread the backend attached when the thread ends, while the VM still runs.
struct Attachment {
    // Stays null on threads the backend did not attach, such as Java's own threads, so those are
    // not detached here.
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm != nullptr && g_vmAlive.load())
            vm->DetachCurrentThread();
    }
};
thread_local Attachment t_attachment;

std::string methodText(const std::string& className, const std::string& name,
                       const std::string& signature) {
    return className + "." + name + " " + signature;
}

// Deletes a local reference when it goes out of scope.
class Local {
public:
    Local(JNIEnv* env, jobject ref) : env_(env), ref_(ref) {}
    ~Local() {
        // On a thread attached from native code, local references last until it detaches, so
        // without this they would pile up. JNI allows this call even while an exception is
        // pending.
        if (ref_ != nullptr)
            env_->DeleteLocalRef(ref_);
    }
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;
    jobject get() const { return ref_; }

private:
    JNIEnv* env_;
    jobject ref_;
};

std::string readString(JNIEnv* env, jstring s) {
    const jsize length = env->GetStringLength(s);
    std::u16string units(static_cast<size_t>(length), u'\0');
    // The length counts UTF-16 units, not characters, and the region is copied out, so there is no
    // buffer to hand back to the VM. For an empty string &units[0] is the terminator and nothing
    // is copied.
    env->GetStringRegion(s, 0, length, reinterpret_cast<jchar*>(&units[0]));
    return utf16ToUtf8(units.data(), units.size());
}

} // namespace

// Runnables Java posted that have not run yet, as global references. Both the runs and the
// close happen on the main thread, so a run that finds its runnable still pending can use it.
struct JniBackend::PostQueue {
    JavaVM* vm = nullptr;
    jmethodID run = nullptr;
    // Guards closed and pending together: whoever takes a runnable out of pending, a task or the
    // destructor, is the one to delete its global reference.
    std::mutex mutex;
    bool closed = false;
    std::set<jobject> pending;
};

// Guards the static pointer through which post(), called by Java without an instance, finds the
// queue.
std::mutex JniBackend::currentPostsMutex_;
std::shared_ptr<JniBackend::PostQueue> JniBackend::currentPosts_;

// The queue is shared because tasks already handed to the main thread hold it too and may run
// after the backend is destroyed.
JniBackend::JniBackend(JavaVM* vm) : vm_(vm), posts_(std::make_shared<PostQueue>()) {
    posts_->vm = vm;
}

std::unique_ptr<JniBackend> JniBackend::start(const std::string& classPath,
                                              const std::vector<std::string>& options,
                                              std::string& error) {
    // The exchange lets one caller through even if two race. The flag is not reset, so a second
    // start is refused even after the first VM has ended.
    if (g_started.exchange(true)) {
        error = "a Java VM was started before in this process";
        return nullptr;
    }
    // These strings own the text the option array points into, so the list must be complete before
    // the pointers are taken and must outlive JNI_CreateJavaVM. -Xrs makes the VM use fewer
    // operating system signals, leaving them to the host program.
    std::vector<std::string> texts = {"-Djava.class.path=" + classPath, "-Xrs"};
    texts.insert(texts.end(), options.begin(), options.end());
    std::vector<JavaVMOption> vmOptions(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        vmOptions[i].optionString = &texts[i][0];
        vmOptions[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args;
    args.version = kJniVersion;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the VM does not know makes the start fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint rc = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        error = "the Java VM did not start (JNI error " + std::to_string(rc) + ")";
        return nullptr;
    }
    // Must be set before other threads can attach, because a thread that ends while this is false
    // skips its detach.
    g_vmAlive.store(true);
    std::unique_ptr<JniBackend> backend(new JniBackend(vm));
    if (!backend->init(env, error))
        return nullptr; // the destructor destroys the VM
    g_current.store(backend.get());
    log("java: VM started, class path %s", classPath.c_str());
    return backend;
}

// Prepares what later steps rely on: getName for clearException, Runnable.run for posted tasks,
// and the two natives of the host class. On failure it fills error, and start() drops the backend.
bool JniBackend::init(JNIEnv* env, std::string& error) {
    {
        Local cls(env, env->FindClass("java/lang/Class"));
        classGetName_ = cls.get() ? env->GetMethodID(static_cast<jclass>(cls.get()), "getName",
                                                     "()Ljava/lang/String;")
                                  : nullptr;
        Local runnable(env, env->FindClass("java/lang/Runnable"));
        posts_->run = runnable.get()
                          ? env->GetMethodID(static_cast<jclass>(runnable.get()), "run", "()V")
                          : nullptr;
    }
    if (classGetName_ == nullptr || posts_->run == nullptr) {
        env->ExceptionClear();
        error = "the Java VM lacks java.lang.Class.getName or java.lang.Runnable.run";
        return false;
    }
    {
        // The queue is published before the natives are bound, so a post made as soon as the
        // binding exists already finds it.
        std::lock_guard<std::mutex> lock(currentPostsMutex_);
        currentPosts_ = posts_;
    }
    if (!registerNatives(kHostClass,
                         {{"post", "(Ljava/lang/Runnable;)V", reinterpret_cast<void*>(&post)},
                          {"log", "(Ljava/lang/String;)V", reinterpret_cast<void*>(&javaLog)}})) {
        error = std::string("no class ") + kHostClass +
                " with natives post(Runnable) and log(String) on the class path";
        return false;
    }
    return true;
}

JniBackend* JniBackend::current() {
    return g_current.load();
}

// Tears down in order: cut off the bridge and the static entry points, close the queue, free the
// global references, then end the VM. Freeing needs a live VM, so DestroyJavaVM comes last.
JniBackend::~JniBackend() {
    if (JavaBridge::get().backend() == this)
        JavaBridge::get().useBackend(nullptr);
    g_current.store(nullptr);
    {
        std::lock_guard<std::mutex> lock(currentPostsMutex_);
        if (currentPosts_ == posts_)
            currentPosts_.reset();
    }
    JNIEnv* e = env();
    {
        std::lock_guard<std::mutex> lock(posts_->mutex);
        // Set under the same lock that post() and the tasks take, so each of them either finishes
        // its change to pending before this or sees the queue closed.
        posts_->closed = true;
        for (jobject r : posts_->pending) {
            if (e != nullptr)
                e->DeleteGlobalRef(r);
        }
        if (!posts_->pending.empty())
            log("java: %zu posts from Java dropped at the end", posts_->pending.size());
        posts_->pending.clear();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (e != nullptr) {
            for (auto& m : methods_)
                e->DeleteGlobalRef(m.second.cls);
            for (auto& s : strings_)
                e->DeleteGlobalRef(s.second);
        }
        if (!strings_.empty())
            log("java: %zu strings were never released", strings_.size());
        methods_.clear();
        strings_.clear();
    }
    // Cleared before the VM goes, so threads that end later do not try to detach from a destroyed
    // VM.
    g_vmAlive.store(false);
    vm_->DestroyJavaVM();
    log("java: VM ended");
}

// A JNIEnv belongs to one thread, so it is fetched for the calling thread each time and must not
// be stored or passed to another. A thread unknown to the VM is attached on first use and stays so
// until it ends.
JNIEnv* JniBackend::env() {
    JNIEnv* e = nullptr;
    const jint rc = vm_->GetEnv(reinterpret_cast<void**>(&e), kJniVersion);
    if (rc == JNI_OK)
        return e;
    // Attached as a daemon because DestroyJavaVM waits for non-daemon threads; a long-lived worker
    // would otherwise hold up the shutdown.
    if (rc == JNI_EDETACHED &&
        vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&e), nullptr) == JNI_OK) {
        t_attachment.vm = vm_;
        return e;
    }
    log("java: this thread cannot reach the Java VM (JNI error %d)", static_cast<int>(rc));
    return nullptr;
}

// Answers true when an exception was pending, which tells the caller to discard its result. Call
// it right after a JNI call that can throw, since most JNI functions may not be used while one is
// pending.
bool JniBackend::clearException(JNIEnv* e, const std::string& what) {
    if (!e->ExceptionCheck())
        return false;
    // ExceptionOccurred hands out a reference but leaves the exception pending; it has to be
    // cleared before getName can be called below.
    Local thrown(e, e->ExceptionOccurred());
    e->ExceptionClear();
    // Only the exception's class: its message may carry the call's arguments.
    std::string name = "an exception";
    if (thrown.get() != nullptr) {
        Local cls(e, e->GetObjectClass(thrown.get()));
        // Calls getName on the exception's class object, giving for example
        // "java.lang.IllegalStateException". If that call throws as well, the second exception is
        // cleared and the general wording stays.
        Local text(e, e->CallObjectMethod(cls.get(), classGetName_));
        if (e->ExceptionCheck())
            e->ExceptionClear();
        else if (text.get() != nullptr)
            name = readString(e, static_cast<jstring>(text.get()));
    }
    log("java: %s threw %s; answering the default", what.c_str(), name.c_str());
    return true;
}

bool JniBackend::registerNatives(const std::string& className, const std::vector<Native>& natives) {
    JNIEnv* e = env();
    if (e == nullptr)
        return false;
    Local cls(e, e->FindClass(className.c_str()));
    if (cls.get() == nullptr) {
        e->ExceptionClear();
        log("java: cannot bind natives: no class %s", className.c_str());
        return false;
    }
    std::vector<JNINativeMethod> methods;
    for (const Native& n : natives) {
        // JNI's struct wants non-const pointers. They point into the strings of natives, which
        // outlive the RegisterNatives call.
        methods.push_back(JNINativeMethod{const_cast<char*>(n.name.c_str()),
                                          const_cast<char*>(n.signature.c_str()), n.function});
    }
    if (e->RegisterNatives(static_cast<jclass>(cls.get()), methods.data(),
                           static_cast<jint>(methods.size())) != JNI_OK) {
        e->ExceptionClear();
        std::string names;
        // Lists every entry with its signature, for example " log(Ljava/lang/String;)V", to
        // compare with the Java class.
        for (const Native& n : natives)
            names += " " + n.name + n.signature;
        log("java: cannot bind the natives of %s:%s (a name or signature differs from the Java "
            "class)",
            className.c_str(), names.c_str());
        return false;
    }
    return true;
}

// Checks the form first, then the cache, and asks the VM last. A method found once is answered
// from the cache without touching JNI.
bool JniBackend::findStaticMethod(const std::string& className, const std::string& name,
                                  const std::string& signature) {
    const std::string what = methodText(className, name, signature);
    JavaSignature parsed;
    if (className.empty() || name.empty() || !parseJavaSignature(signature, parsed)) {
        log("java: no static method %s: not a form the bridge calls", what.c_str());
        return false;
    }
    const Key key(className, name, signature);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (methods_.count(key) != 0)
            return true;
    }
    // The lock is not held from here on: looking up a static method can initialise its class, and
    // Java code run by that may come back into the backend and take the same mutex.
    JNIEnv* e = env();
    if (e == nullptr)
        return false;
    Local cls(e, e->FindClass(className.c_str()));
    if (cls.get() == nullptr) {
        e->ExceptionClear();
        log("java: no static method %s: no such class", what.c_str());
        return false;
    }
    jmethodID id =
        e->GetStaticMethodID(static_cast<jclass>(cls.get()), name.c_str(), signature.c_str());
    if (id == nullptr) {
        // A failed lookup leaves a Java exception pending; left there, it would upset the next JNI
        // call on this thread.
        e->ExceptionClear();
        log("java: no static method %s", what.c_str());
        return false;
    }
    Found found;
    // The global reference is usable from other threads and keeps the class loaded, which keeps
    // the method id valid. The local one ends with this function.
    found.cls = static_cast<jclass>(e->NewGlobalRef(cls.get()));
    found.id = id;
    found.signature = parsed;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!methods_.emplace(key, found).second)
        e->DeleteGlobalRef(found.cls); // another thread found it meanwhile
    return true;
}

// Turns a bridge call into JNI form: finds the cached method, checks arguments and result form,
// and swaps string numbers for their references. It makes no JNI call itself, so a bad call is
// refused before Java is involved.
bool JniBackend::prepare(const JavaMethod& method, const std::vector<JavaArg>& args, JavaForm form,
                         Prepared& out) {
    const std::string what = methodText(method.className, method.name, method.signature);
    std::string fault;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = methods_.find(Key(method.className, method.name, method.signature));
        if (it == methods_.end()) {
            fault = "was not found before the call";
        } else {
            fault = javaCallFault(it->second.signature, args, form);
            out.cls = it->second.cls;
            out.id = it->second.id;
        }
        // Stops at the first fault, and does not start when the method or the signature check
        // already failed. Positions in the message count from 1: for the arguments (5, released
        // string) it reads "argument 2 is a released string".
        for (size_t i = 0; i < args.size() && fault.empty(); ++i) {
            jvalue v{};
            if (!args[i].isString()) {
                v.i = args[i].intValue();
            } else if (args[i].stringValue().isNull()) {
                // Java's null is a valid string argument, unlike a number that is not in the
                // table.
                v.l = nullptr;
            } else {
                auto s = strings_.find(args[i].stringValue().id);
                if (s == strings_.end())
                    fault = "argument " + std::to_string(i + 1) + " is a released string";
                else
                    v.l = s->second;
            }
            out.values.push_back(v);
        }
    }
    if (!fault.empty()) {
        log("java: %s %s; nothing called", what.c_str(), fault.c_str());
        return false;
    }
    if (out.values.empty())
        out.values.push_back(jvalue{}); // JNI wants an array even for no arguments
    return true;
}

bool JniBackend::callStaticVoid(const JavaMethod& method, const std::vector<JavaArg>& args) {
    Prepared p;
    JNIEnv* e = nullptr;
    // prepare() runs first, so a call that does not fit leaves an unattached thread unattached.
    // False means either that nothing was called or that the method threw.
    if (!prepare(method, args, JavaForm::Void, p) || (e = env()) == nullptr)
        return false;
    e->CallStaticVoidMethodA(p.cls, p.id, p.values.data());
    return !clearException(e, methodText(method.className, method.name, method.signature));
}

int JniBackend::callStaticInt(const JavaMethod& method, const std::vector<JavaArg>& args) {
    Prepared p;
    JNIEnv* e = nullptr;
    if (!prepare(method, args, JavaForm::Int, p) || (e = env()) == nullptr)
        return 0;
    const jint r = e->CallStaticIntMethodA(p.cls, p.id, p.values.data());
    // The value is meaningless if the method threw, so the exception is checked before r is used.
    // A 0 may therefore be a real answer or the default.
    if (clearException(e, methodText(method.className, method.name, method.signature)))
        return 0;
    return r;
}

bool JniBackend::callStaticBool(const JavaMethod& method, const std::vector<JavaArg>& args) {
    Prepared p;
    JNIEnv* e = nullptr;
    if (!prepare(method, args, JavaForm::Bool, p) || (e = env()) == nullptr)
        return false;
    const jboolean r = e->CallStaticBooleanMethodA(p.cls, p.id, p.values.data());
    if (clearException(e, methodText(method.className, method.name, method.signature)))
        return false;
    return r == JNI_TRUE;
}

JavaString JniBackend::callStaticString(const JavaMethod& method,
                                        const std::vector<JavaArg>& args) {
    Prepared p;
    JNIEnv* e = nullptr;
    if (!prepare(method, args, JavaForm::Text, p) || (e = env()) == nullptr)
        return JavaString{};
    jobject r = e->CallStaticObjectMethodA(p.cls, p.id, p.values.data());
    if (clearException(e, methodText(method.className, method.name, method.signature))) {
        if (r != nullptr)
            e->DeleteLocalRef(r);
        return JavaString{};
    }
    // A null answer, a refused call and an exception all give the null string, so the caller
    // cannot tell them apart except by the log.
    if (r == nullptr)
        return JavaString{}; // the Java method answered null
    return keep(e, r);
}

// Takes over the local reference and deletes it whether or not the global one could be made, so
// callers must not use it afterwards.
JavaString JniBackend::keep(JNIEnv* e, jobject local) {
    jobject global = e->NewGlobalRef(local);
    e->DeleteLocalRef(local);
    if (global == nullptr) {
        clearException(e, "keeping a string");
        return JavaString{};
    }
    return keepGlobal(global);
}

JavaString JniBackend::keepGlobal(jobject global) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Numbers count up and are not reused, so a released number is recognised as not live instead
    // of naming a newer string.
    JavaString s{nextString_++};
    strings_.emplace(s.id, static_cast<jstring>(global));
    return s;
}

JavaString JniBackend::newString(const std::string& utf8) {
    JNIEnv* e = env();
    if (e == nullptr)
        return JavaString{};
    const std::u16string units = utf8ToUtf16(utf8);
    // The length is passed explicitly, so a NUL inside the text does not cut it short.
    jstring local = e->NewString(reinterpret_cast<const jchar*>(units.data()),
                                 static_cast<jsize>(units.size()));
    if (local == nullptr) {
        clearException(e, "making a string");
        return JavaString{};
    }
    return keep(e, local);
}

std::string JniBackend::utf8(JavaString s) {
    if (s.isNull())
        return "";
    jstring ref = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = strings_.find(s.id);
        if (it != strings_.end())
            ref = it->second;
    }
    // The environment is requested just for a live reference, so an unknown number does not attach
    // the thread.
    JNIEnv* e = ref != nullptr ? env() : nullptr;
    if (e == nullptr) {
        log("java: reading string %llu that is not live", static_cast<unsigned long long>(s.id));
        return "";
    }
    std::string text = readString(e, ref);
    if (clearException(e, "reading a string"))
        return "";
    return text;
}

bool JniBackend::releaseString(JavaString s) {
    if (s.isNull())
        return true;
    jstring ref = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = strings_.find(s.id);
        if (it != strings_.end()) {
            ref = it->second;
            // Finding and erasing under one lock means that of two threads releasing the same
            // string, one gets the reference and the other gets false; the reference is not
            // deleted twice.
            strings_.erase(it);
        }
    }
    if (ref == nullptr) {
        log("java: releasing string %llu that is not live", static_cast<unsigned long long>(s.id));
        return false;
    }
    if (JNIEnv* e = env())
        e->DeleteGlobalRef(ref);
    return true;
}

size_t JniBackend::liveStringCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return strings_.size();
}

// Puts a string Java passed to a native entry point into the same table as the bridge's own
// strings, so it counts as live until dropArgument or releaseString removes it. Null comes back
// for Java's null, with no current backend, or if the reference cannot be made.
JavaString JniBackend::adoptArgument(JNIEnv* env, jstring s) {
    JniBackend* b = current();
    if (b == nullptr || s == nullptr)
        return JavaString{};
    // The local reference belongs to the JVM's native frame; the global one to the entry.
    jobject global = env->NewGlobalRef(s);
    if (global == nullptr) {
        b->clearException(env, "taking a string from Java");
        return JavaString{};
    }
    return b->keepGlobal(global);
}

void JniBackend::dropArgument(JavaString s) {
    JniBackend* b = current();
    if (b == nullptr || s.isNull())
        return;
    jstring ref = nullptr;
    {
        std::lock_guard<std::mutex> lock(b->mutex_);
        auto it = b->strings_.find(s.id);
        // Quiet where releaseString would log: the string may already have been released under
        // this number.
        if (it == b->strings_.end())
            return;
        ref = it->second;
        b->strings_.erase(it);
    }
    if (JNIEnv* e = b->env())
        e->DeleteGlobalRef(ref);
}

// Bound to the host class's log(String); a null line is ignored.
void JNICALL JniBackend::javaLog(JNIEnv* env, jclass, jstring line) {
    if (line != nullptr)
        logText("java: " + readString(env, line));
}

void JNICALL JniBackend::post(JNIEnv* env, jclass, jobject runnable) {
    if (runnable == nullptr) {
        Local npe(env, env->FindClass("java/lang/NullPointerException"));
        // ThrowNew merely marks the exception as pending; Java sees it once this native returns,
        // hence the return right after.
        if (npe.get() != nullptr)
            env->ThrowNew(static_cast<jclass>(npe.get()), "Host.post(null)");
        return;
    }
    std::shared_ptr<PostQueue> queue;
    {
        std::lock_guard<std::mutex> lock(currentPostsMutex_);
        queue = currentPosts_;
    }
    if (queue == nullptr)
        return; // the backend is going: nothing will run any more
    // The runnable's local reference ends when this native returns, but the task runs later on
    // another thread's turn, so it needs a global one.
    jobject global = env->NewGlobalRef(runnable);
    if (global == nullptr) {
        env->ExceptionClear();
        log("java: a post from Java could not be kept; dropped");
        return;
    }
    {
        // Testing closed and inserting under one lock leaves no gap: either the destructor finds
        // the reference in pending and deletes it, or it is deleted here.
        std::lock_guard<std::mutex> lock(queue->mutex);
        if (queue->closed) {
            env->DeleteGlobalRef(global);
            return;
        }
        queue->pending.insert(global);
    }
    // The lambda holds its own share of the queue, so the mutex and the closed flag still exist if
    // the backend has gone by the time it runs.
    postToMain([queue, global] {
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            // A successful erase passes the reference from the queue to this run. Otherwise the
            // destructor has already dealt with it and the handle must not be touched.
            if (queue->closed || queue->pending.erase(global) == 0)
                return;
        }
        JniBackend* b = current();
        JNIEnv* e = b != nullptr ? b->env() : nullptr;
        if (e == nullptr)
            return;
        // Runs after the lock is released, so the Java task may itself call post() without
        // deadlocking on the queue's mutex.
        e->CallVoidMethod(global, queue->run);
        // An exception ends with the task that threw it; left pending, it would disturb later JNI
        // calls on the main thread.
        b->clearException(e, "a task Java posted to the main thread");
        e->DeleteGlobalRef(global);
    });
}

} // namespace hostkit
