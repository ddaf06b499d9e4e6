// Built into every executable of the AddressSanitizer build (see gm_sanitizer_defaults in Gearmend.cmake).
//
// GCC 12's sanitizer runtime guesses the bounds of a dynamically loaded library's thread-local block from
// the block's address alone: a block that malloc happens to place 16 bytes into a page is taken for an old
// C library layout, and its start and size are read from the 16 bytes before it, which are the allocator's
// own chunk header. The software GL driver's compiler library gets such a block on the main thread in some
// runs (it depends on the heap layout, so some tests hit it nearly every time and others almost never);
// the exit-time leak check then scans that garbage range and its tracer dies ("Tracer caught signal 11",
// "LeakSanitizer has encountered a fatal error", exit code 1) although nothing leaked.
//
// Turning the interception off is the narrowest documented way around it: only those dynamically loaded
// libraries' blocks stop being scanned as roots. Our code's thread-locals are in the static block, which is
// still scanned, and what the GL driver allocates is listed in tests/lsan.supp anyway. Options given in
// ASAN_OPTIONS still apply on top of this.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
