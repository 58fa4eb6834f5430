// The JDK installed on this machine, for the tests that run a real JVM where there is one.
#pragma once

#include <string>

// The home of the first java on PATH (its real path less "/bin/java"), or empty.
std::string systemJavaHome();
// What the JDK at home answers for java.specification.version when it runs the verification
// class of archive, or empty.
std::string specificationVersionOf(const std::string &home, const std::string &archive);
