// Linked into the tests of a ThreadSanitizer build only. GLib's mutexes, reader-writer locks and
// condition variables wait on futexes directly, so ThreadSanitizer never sees them (its recursive
// mutexes are pthread mutexes, which it does see): every buffer, event and element handed from one
// GStreamer thread to another would look like a race. These definitions stand in front of GLib's
// for every caller outside GLib (GStreamer's libraries and plugins, our own code), call GLib's own,
// and tell ThreadSanitizer that an unlock happens before the next lock of the same object.
#include <dlfcn.h>
#include <glib.h>
#include <sanitizer/tsan_interface.h>

namespace {

template <typename Fn> Fn Real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

template <typename T> void Lock(void (*real)(T*), T* object) {
    real(object);
    __tsan_acquire(object);
}

template <typename T> gboolean TryLock(gboolean (*real)(T*), T* object) {
    const gboolean locked = real(object);
    if (locked)
        __tsan_acquire(object);
    return locked;
}

template <typename T> void Unlock(void (*real)(T*), T* object) {
    __tsan_release(object);
    real(object);
}

} // namespace

// GLib's own definition of the function, looked up once.
#define REELHOUSE_REAL(name)                                                                       \
    [] {                                                                                           \
        static const auto real = Real<decltype(&name)>(#name);                                     \
        return real;                                                                               \
    }()

// The three functions of one kind of lock: taking it, trying to, and giving it back.
#define REELHOUSE_VISIBLE_LOCK(Type, lock, trylock, unlock)                                        \
    void lock(Type* object) {                                                                      \
        Lock(REELHOUSE_REAL(lock), object);                                                        \
    }                                                                                              \
    gboolean trylock(Type* object) {                                                               \
        return TryLock(REELHOUSE_REAL(trylock), object);                                           \
    }                                                                                              \
    void unlock(Type* object) {                                                                    \
        Unlock(REELHOUSE_REAL(unlock), object);                                                    \
    }

extern "C" {

REELHOUSE_VISIBLE_LOCK(GMutex, g_mutex_lock, g_mutex_trylock, g_mutex_unlock)
REELHOUSE_VISIBLE_LOCK(GRWLock, g_rw_lock_writer_lock, g_rw_lock_writer_trylock,
                       g_rw_lock_writer_unlock)
REELHOUSE_VISIBLE_LOCK(GRWLock, g_rw_lock_reader_lock, g_rw_lock_reader_trylock,
                       g_rw_lock_reader_unlock)

// Waiting releases the mutex and takes it again before returning.
void g_cond_wait(GCond* cond, GMutex* mutex) {
    __tsan_release(mutex);
    REELHOUSE_REAL(g_cond_wait)(cond, mutex);
    __tsan_acquire(mutex);
}

gboolean g_cond_wait_until(GCond* cond, GMutex* mutex, gint64 endTime) {
    __tsan_release(mutex);
    const gboolean signalled = REELHOUSE_REAL(g_cond_wait_until)(cond, mutex, endTime);
    __tsan_acquire(mutex);
    return signalled;
}

} // extern "C"
