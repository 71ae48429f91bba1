#pragma once
// The Java side behind JavaBridge when it is not the bridge's own recording registry: a real
// Java virtual machine (JniBackend, used by the desktop launcher).

#include "hostkit/java/JavaBridge.h"

#include <cstddef>
#include <string>
#include <vector>

namespace hostkit {

// The game-side operations of JavaBridge, with the same contracts (see JavaBridge.h).
class JavaBackend {
public:
    virtual ~JavaBackend() = default;
    virtual bool findStaticMethod(const std::string& className, const std::string& name,
                                  const std::string& signature) = 0;
    virtual bool callStaticVoid(const JavaMethod& method, const std::vector<JavaArg>& args) = 0;
    virtual int callStaticInt(const JavaMethod& method, const std::vector<JavaArg>& args) = 0;
    virtual bool callStaticBool(const JavaMethod& method, const std::vector<JavaArg>& args) = 0;
    virtual JavaString callStaticString(const JavaMethod& method,
                                        const std::vector<JavaArg>& args) = 0;
    virtual JavaString newString(const std::string& utf8) = 0;
    virtual std::string utf8(JavaString s) = 0;
    virtual bool releaseString(JavaString s) = 0;
    virtual size_t liveStringCount() const = 0;
};

} // namespace hostkit
