// The JDK installed on this machine, for the tests that run a real JVM where there is one.
#pragma once

#include <string>

// The home of the first java on PATH (its real path less "/bin/java"), or empty.
std::string systemJavaHome();
