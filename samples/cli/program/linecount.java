// linecount: prints the number of lines of each file named on its command line, then its
// name ("3 a.txt"). A file it cannot read is reported on standard error and makes the exit
// status 1; the other files are still counted. Without arguments it prints its usage on
// standard error and exits with 2. Compiled for Java 17.
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;

public final class linecount {
  private linecount() {}

  public static void main(String[] args) {
    if (args.length == 0) {
      System.err.println("usage: linecount FILE...");
      System.exit(2);
    }
    int status = 0;
    for (String name : args) {
      try {
        System.out.println(count(Path.of(name)) + " " + name);
      } catch (IOException | RuntimeException e) {
        System.err.println("linecount: cannot read " + name + ": " + reason(e));
        status = 1;
      }
    }
    System.out.flush();
    System.exit(status);
  }

  // Line feeds, plus one for a last line that has none.
  private static long count(Path path) throws IOException {
    long lines = 0;
    int last = '\n';
    byte[] buffer = new byte[65536];
    try (InputStream in = Files.newInputStream(path)) {
      for (int n = in.read(buffer); n > 0; n = in.read(buffer)) {
        for (int i = 0; i < n; i++) {
          if (buffer[i] == '\n') {
            lines++;
          }
        }
        last = buffer[n - 1];
      }
    }
    return last == '\n' ? lines : lines + 1;
  }

  private static String reason(Exception e) {
    if (e instanceof java.nio.file.NoSuchFileException) {
      return "no such file";
    }
    if (e instanceof java.nio.file.AccessDeniedException) {
      return "permission denied";
    }
    return e.getMessage() == null ? e.getClass().getSimpleName() : e.getMessage();
  }
}
