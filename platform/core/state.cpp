// The state directory and the machine's facts.
#include "core/state.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat {
namespace {

std::mutex g_lock;
std::string g_root;
bool g_facts_loaded = false;
MachineFacts g_facts;

void make_dirs(const std::string &path) {
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      cur = path.substr(0, i);
      ::mkdir(cur.c_str(), 0700);
    }
  }
}

std::string default_root() {
  if (const char *x = std::getenv("XDG_STATE_HOME"); x && *x) return std::string(x) + "/varko";
  const char *home = std::getenv("HOME");
  std::string h = home && *home ? home : "";
  if (h.empty()) {
    if (passwd *pw = getpwuid(getuid())) h = pw->pw_dir;
  }
  if (h.empty()) h = "/tmp";
  return h + "/.local/state/varko";
}

const char *env(const char *name) {
  const char *v = std::getenv(name);
  return v && *v ? v : nullptr;
}

void load_facts() {
  if (g_facts_loaded) return;
  g_facts_loaded = true;
  MachineFacts f;
  if (auto v = env("VARKO_ACP")) f.acp = UINT(std::strtoul(v, nullptr, 10));
  if (auto v = env("VARKO_VERSION")) {
    unsigned a = 5, b = 0;
    if (std::sscanf(v, "%u.%u", &a, &b) >= 1) { f.version_major = a; f.version_minor = b; }
  }
  // An empty text is a machine without a service pack, not an unset fact.
  if (const char *v = std::getenv("VARKO_CSD_VERSION")) f.csd_version = v;
  if (auto v = env("VARKO_COUNTRY")) f.country = v;
  if (auto v = env("VARKO_USER")) f.user_name = v;
  if (auto v = env("VARKO_LOCALE_FAILS")) f.locale_fails = *v == '1';
  if (auto v = env("VARKO_COMPUTER_NAME")) f.computer_name = v;
  g_facts = f;
}

}  // namespace

std::string state_root() {
  std::lock_guard<std::mutex> g(g_lock);
  if (g_root.empty()) {
    const char *r = env("VARKO_ROOT");
    g_root = r ? r : default_root();
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
    make_dirs(g_root + "/drive_c/WINDOWS/system32");
    make_dirs(g_root + "/drive_c/TEMP");
  }
  return g_root;
}

std::string drive_c_root() { return state_root() + "/drive_c"; }

void state_reset() {
  std::lock_guard<std::mutex> g(g_lock);
  g_root.clear();
  g_facts_loaded = false;
}

const MachineFacts &machine() {
  std::lock_guard<std::mutex> g(g_lock);
  load_facts();
  return g_facts;
}

MachineFacts &machine_mut() {
  std::lock_guard<std::mutex> g(g_lock);
  load_facts();
  return g_facts;
}

}  // namespace plat
