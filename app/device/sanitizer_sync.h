#pragma once
// Hand-overs between threads that ThreadSanitizer must be told about.
//
// Qt's own library is not built with the sanitizer, so the lock with which
// QCoreApplication::postEvent passes an event to another thread is out of its
// sight: an event built on the port's event thread and read and freed on the
// window's thread reads as a race. The poster marks the event as released once
// it is fully built, just before it is posted; the receiving thread marks it as
// acquired before it reads it or frees it. Outside a sanitizer build both are
// nothing.

#if defined(__SANITIZE_THREAD__)
#define RZ37M_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RZ37M_THREAD_SANITIZER 1
#endif
#endif

#ifdef RZ37M_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

// Everything written to *object before this call is visible to the thread that
// calls handOverAcquired(object) after it.
inline void handOverReleased([[maybe_unused]] const void* object)
{
#ifdef RZ37M_THREAD_SANITIZER
  __tsan_release(const_cast<void*>(object));
#endif
}

inline void handOverAcquired([[maybe_unused]] const void* object)
{
#ifdef RZ37M_THREAD_SANITIZER
  __tsan_acquire(const_cast<void*>(object));
#endif
}
