// Times a program's start from the outside, the way a user sees it: starts the program,
// then reads the pixels of one rectangle of the screen until it shows light text on the
// page's dark background, and prints the time since the start. No page-side mark is
// involved, so the bare webview window and the program are measured alike.
//
//   piksele X Y W H RSS_SECONDS -- PROGRAM [ARGS...]
//
// Prints "pierwszy MS" once the rectangle holds text (at least MIN_LIGHT pixels with
// every channel >= 200 while at least half of it is dark, so a window still white or
// grey does not count), then, RSS_SECONDS after the start (0: at once), "rss KB" with
// the resident memory of the program and every process it started, and ends them all.
// Exit status 2 when no text showed within 60 s.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MIN_LIGHT = 40, POLL_US = 5000, LIMIT_S = 60 };

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// 1: text on a dark background; 0: not yet.
static int shows_text(Display* d, Window root, int x, int y, int w, int h) {
  XImage* img = XGetImage(d, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!img) return 0;
  long light = 0, dark = 0;
  for (int j = 0; j < h; j++) {
    for (int i = 0; i < w; i++) {
      unsigned long p = XGetPixel(img, i, j);
      unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      if (r >= 200 && g >= 200 && b >= 200) light++;
      else if (r < 60 && g < 60 && b < 60) dark++;
    }
  }
  XDestroyImage(img);
  return light >= MIN_LIGHT && dark * 2 >= (long)w * h;
}

// Parent of a process, from /proc/PID/stat; -1 when gone.
static int parent_of(int pid) {
  char path[64], buf[512];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  char* close = strrchr(buf, ')');
  int ppid = -1;
  if (close) sscanf(close + 2, "%*c %d", &ppid);
  return ppid;
}

static long rss_kb(int pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", pid);
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  long kb = 0;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "VmRSS: %ld", &kb) == 1) break;
  fclose(f);
  return kb;
}

// Is `pid` the root or one of its descendants?
static int descends_from(int pid, int root) {
  for (int i = 0; i < 64 && pid > 1; i++) {
    if (pid == root) return 1;
    pid = parent_of(pid);
  }
  return pid == root;
}

static long tree_rss(int root) {
  long sum = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  struct dirent* e;
  while ((e = readdir(proc))) {
    int pid = atoi(e->d_name);
    if (pid > 0 && descends_from(pid, root)) {
      long kb = rss_kb(pid);
      sum += kb;
      char path[64], comm[64] = "";
      snprintf(path, sizeof path, "/proc/%d/comm", pid);
      FILE* f = fopen(path, "r");
      if (f) {
        if (fgets(comm, sizeof comm, f)) comm[strcspn(comm, "\n")] = 0;
        fclose(f);
      }
      fprintf(stderr, "piksele: %s %ld kB\n", comm, kb);
    }
  }
  closedir(proc);
  return sum;
}

static int group_alive(pid_t group) { return kill(-group, 0) == 0 || errno != ESRCH; }

int main(int argc, char** argv) {
  if (argc < 8 || strcmp(argv[6], "--") != 0) {
    fprintf(stderr, "usage: %s X Y W H RSS_SECONDS -- PROGRAM [ARGS...]\n", argv[0]);
    return 64;
  }
  int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
  double rss_after = atof(argv[5]) * 1e3;
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "piksele: cannot open the display\n");
    return 69;
  }
  Window root = DefaultRootWindow(d);

  double t0 = now_ms();
  pid_t child = fork();
  if (child < 0) return 71;
  if (child == 0) {
    setpgid(0, 0);  // one group, so the webview's processes end with the program
    execvp(argv[7], argv + 7);
    _exit(127);
  }
  setpgid(child, child);

  int status = 0;
  while (!shows_text(d, root, x, y, w, h)) {
    if (waitpid(child, &status, WNOHANG) == child) {
      fprintf(stderr, "piksele: the program ended before showing anything\n");
      return 3;
    }
    if (now_ms() - t0 > LIMIT_S * 1e3) {
      fprintf(stderr, "piksele: nothing shown within %d s\n", LIMIT_S);
      kill(-child, SIGKILL);
      return 2;
    }
    usleep(POLL_US);
  }
  printf("pierwszy %.1f\n", now_ms() - t0);
  fflush(stdout);

  double wait = t0 + rss_after - now_ms();
  if (wait > 0) usleep((useconds_t)(wait * 1e3));
  if (rss_after > 0) printf("rss %ld\n", tree_rss(child));
  fflush(stdout);

  kill(-child, SIGTERM);
  waitpid(child, &status, 0);
  for (int i = 0; i < 100 && group_alive(child); i++) usleep(30000);
  if (group_alive(child)) kill(-child, SIGKILL);
  XCloseDisplay(d);
  return 0;
}
