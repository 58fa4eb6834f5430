// The command of a shipped launch script, shared by the tests of its expansion and of its
// runs.
#pragma once

// As the tag-file reader delivers it.
inline constexpr const char *kSampleCommand =
    "\"@JVM_HOME@/@JVM_EXE@\" %CP%() %SYSTEMPROP%(\"temp.dir\", \"\"\"%TEMP_DIR%()\"\"\") "
    "%SYSTEMPROP%(\"qg.jvm.home\", \"\"\"@JVM_HOME@\"\"\") "
    "%SYSTEMPROP%(\"java.compiler\", \"NONE\") %SYSTEMPROP%(\"qg.jvm.temp\", \"@JVM_TEMP@\") "
    "%SYSTEMPROP%(\"qg.media.home\", \"\"\"%LAUNCHER_DIR%()\"\"\") "
    "%SYSTEMPROP%(\"qg.launcher.file\", \"\"\"%LAUNCHER_FILE%()\"\"\") "
    "%SYSTEMPROP%(\"qg.jvm.file\", \"\"\"@JVM_FILE@\"\"\") "
    "%SYSTEMPROP%(\"qg.external.home\", \"\"\"%LAUNCHER_DIR%()\"\"\") %RUNTIME_SYSTEMPROP%() "
    "%IF_EXISTS%(\"INITIAL_HEAP_SIZE\", \"@INITIAL_HEAP_SIZE@64m\") "
    "%IF_EXISTS%(\"MAXIMUM_HEAP_SIZE\", \"@MAXIMUM_HEAP_SIZE@256m\") %RUNTIME_JAVAARGS%() run";
