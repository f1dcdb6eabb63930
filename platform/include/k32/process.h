// Processes: starting programs (CreateProcess, WinExec), their handles and exit codes, the
// current process, its command line and start-up information, and the C run-time's thread
// start (_beginthreadex), which the real system declares in the run-time's own process.h.
#pragma once

#include "../windef.h"
#include "sync.h"

typedef struct _STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

#define STARTF_USESHOWWINDOW 0x00000001u
#define STARTF_USESTDHANDLES 0x00000100u
// Show states of STARTUPINFO.wShowWindow (the same values as ShowWindow's).
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWDEFAULT 10

#define DEBUG_PROCESS 0x00000001u
#define DETACHED_PROCESS 0x00000008u
#define CREATE_NEW_CONSOLE 0x00000010u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define IDLE_PRIORITY_CLASS 0x00000040u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define CREATE_UNICODE_ENVIRONMENT 0x00000400u
#define CREATE_DEFAULT_ERROR_MODE 0x04000000u
#define CREATE_NO_WINDOW 0x08000000u

WINBASEAPI BOOL WINAPI CreateProcessW(LPCWSTR application_name, LPWSTR command_line,
                                      LPSECURITY_ATTRIBUTES process_attributes,
                                      LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles,
                                      DWORD creation_flags, LPVOID environment, LPCWSTR current_directory,
                                      LPSTARTUPINFOW startup_info, LPPROCESS_INFORMATION process_information);
WINBASEAPI BOOL WINAPI CreateProcessA(LPCSTR application_name, LPSTR command_line,
                                      LPSECURITY_ATTRIBUTES process_attributes,
                                      LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles,
                                      DWORD creation_flags, LPVOID environment, LPCSTR current_directory,
                                      LPSTARTUPINFOA startup_info, LPPROCESS_INFORMATION process_information);
WINBASEAPI UINT WINAPI WinExec(LPCSTR command_line, UINT show);
WINBASEAPI BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
WINBASEAPI BOOL WINAPI TerminateProcess(HANDLE process, UINT exit_code);
WINBASEAPI __attribute__((noreturn)) void WINAPI ExitProcess(UINT exit_code);
WINBASEAPI HANDLE WINAPI GetCurrentProcess(void);
WINBASEAPI DWORD WINAPI GetCurrentProcessId(void);

WINBASEAPI LPWSTR WINAPI GetCommandLineW(void);
WINBASEAPI LPSTR WINAPI GetCommandLineA(void);
WINBASEAPI void WINAPI GetStartupInfoW(LPSTARTUPINFOW startup_info);
WINBASEAPI void WINAPI GetStartupInfoA(LPSTARTUPINFOA startup_info);

// C run-time thread start: the handle it answers works with the wait functions and
// CloseHandle; 0 on failure (errno set).
WINBASEAPI uintptr_t _beginthreadex(void *security, unsigned stack_size, unsigned(WINAPI *start)(void *),
                                    void *arglist, unsigned initflag, unsigned *thrdaddr);
WINBASEAPI void _endthreadex(unsigned retval);

// The process's environment variables (the POSIX environment of the process).
WINBASEAPI DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
