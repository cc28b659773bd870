// Linked into every test only in sanitizer builds. libVLC unloads its
// plugins when its last instance is released; LeakSanitizer then no longer
// sees what the plugins' globals (and the libraries they pulled in) still
// point to, and reports all of it from modules it cannot even name, slowly.
// One instance that lives as long as the test process keeps the plugins
// loaded, so what is left to report is a real leak.

#include <vlc/vlc.h>

namespace tavrinel::test {

// Not static: the pointer must stay in memory for the leak scan to find.
extern libvlc_instance_t *vlc_instance_kept_for_leak_checks;
libvlc_instance_t *vlc_instance_kept_for_leak_checks = [] {
    const char *const args[] = {"--quiet"};
    return libvlc_new(1, args);
}();

} // namespace tavrinel::test
