// Threads and synchronisation: critical sections, events, mutexes, semaphores, the wait
// functions, interlocked arithmetic on 32-bit values, and the thread functions (creation,
// identity, exit codes, sleeping).
#pragma once

#include "../windef.h"

#ifndef PLAT_SECURITY_ATTRIBUTES_DEFINED
#define PLAT_SECURITY_ATTRIBUTES_DEFINED
typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
#endif

// ---- critical sections -------------------------------------------------------------------
// The documented fields in their documented order. DebugInfo holds the layer's lock object;
// the counts and the owner are kept up to date for readers that look at them.
typedef struct _RTL_CRITICAL_SECTION {
  PVOID DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
} RTL_CRITICAL_SECTION, CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION;

WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs);
WINBASEAPI BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin);
WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs);
WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs);
WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs);
WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs);

// ---- waitable objects ----------------------------------------------------------------------
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_IO_COMPLETION 0x000000C0u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
// WAIT_TIMEOUT (258) is in winerror.h.
#define STILL_ACTIVE 259u

WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES attrs, BOOL manual_reset, BOOL initial_state,
                                      LPCWSTR name);
WINBASEAPI HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attrs, BOOL manual_reset, BOOL initial_state,
                                      LPCSTR name);
WINBASEAPI BOOL WINAPI SetEvent(HANDLE event);
WINBASEAPI BOOL WINAPI ResetEvent(HANDLE event);
WINBASEAPI HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES attrs, BOOL initial_owner, LPCWSTR name);
WINBASEAPI HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attrs, BOOL initial_owner, LPCSTR name);
WINBASEAPI BOOL WINAPI ReleaseMutex(HANDLE mutex);
WINBASEAPI HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES attrs, LONG initial_count, LONG maximum_count,
                                          LPCWSTR name);
WINBASEAPI HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES attrs, LONG initial_count, LONG maximum_count,
                                          LPCSTR name);
WINBASEAPI BOOL WINAPI ReleaseSemaphore(HANDLE semaphore, LONG release_count, LPLONG previous_count);

WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
WINBASEAPI DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL wait_all,
                                               DWORD milliseconds);

// ---- interlocked arithmetic ------------------------------------------------------------------
WINBASEAPI LONG WINAPI InterlockedIncrement(LONG volatile *addend);
WINBASEAPI LONG WINAPI InterlockedDecrement(LONG volatile *addend);
WINBASEAPI LONG WINAPI InterlockedExchange(LONG volatile *target, LONG value);
WINBASEAPI LONG WINAPI InterlockedCompareExchange(LONG volatile *destination, LONG exchange, LONG comparand);
WINBASEAPI LONG WINAPI InterlockedExchangeAdd(LONG volatile *addend, LONG value);

// ---- threads ------------------------------------------------------------------------------------
typedef DWORD(WINAPI *PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004u

WINBASEAPI HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attrs, SIZE_T stack_size,
                                      LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creation_flags,
                                      LPDWORD thread_id);
WINBASEAPI DWORD WINAPI ResumeThread(HANDLE thread);
WINBASEAPI void WINAPI ExitThread(DWORD exit_code);
WINBASEAPI BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
WINBASEAPI HANDLE WINAPI GetCurrentThread(void);
WINBASEAPI DWORD WINAPI GetCurrentThreadId(void);
WINBASEAPI void WINAPI Sleep(DWORD milliseconds);
WINBASEAPI DWORD WINAPI SleepEx(DWORD milliseconds, BOOL alertable);
