// The registry and the current user's name.
#pragma once

#include "windef.h"
#include "winerror.h"

typedef DWORD REGSAM;
typedef LONG LSTATUS;

struct _FILETIME;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

#define READ_CONTROL 0x00020000L
#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#define STANDARD_RIGHTS_ALL 0x001F0000L

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & (~SYNCHRONIZE))
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & (~SYNCHRONIZE))
#define KEY_EXECUTE ((KEY_READ) & (~SYNCHRONIZE))
#define KEY_ALL_ACCESS                                                                                       \
  ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | \
    KEY_NOTIFY | KEY_CREATE_LINK) &                                                                          \
   (~SYNCHRONIZE))


WINADVAPI LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD options, REGSAM sam, PHKEY result);
WINADVAPI LONG WINAPI RegOpenKeyW(HKEY key, LPCWSTR subkey, PHKEY result);
WINADVAPI LONG WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD reserved, LPWSTR klass, DWORD options,
                                      REGSAM sam, void *security, PHKEY result, LPDWORD disposition);
WINADVAPI LONG WINAPI RegCreateKeyW(HKEY key, LPCWSTR subkey, PHKEY result);
WINADVAPI LONG WINAPI RegCloseKey(HKEY key);
WINADVAPI LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                       LPDWORD size);
WINADVAPI LONG WINAPI RegQueryValueW(HKEY key, LPCWSTR subkey, LPWSTR data, PLONG size);
WINADVAPI LONG WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE *data,
                                     DWORD size);
WINADVAPI LONG WINAPI RegSetValueW(HKEY key, LPCWSTR subkey, DWORD type, LPCWSTR data, DWORD size);
WINADVAPI LONG WINAPI RegDeleteValueW(HKEY key, LPCWSTR name);
WINADVAPI LONG WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subkey);
WINADVAPI LONG WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_len, LPDWORD reserved,
                                    LPWSTR klass, LPDWORD class_len, struct _FILETIME *last_write);
WINADVAPI LONG WINAPI RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD name_len);
WINADVAPI LONG WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_len, LPDWORD reserved,
                                    LPDWORD type, LPBYTE data, LPDWORD data_size);
WINADVAPI LONG WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR klass, LPDWORD class_len, LPDWORD reserved,
                                       LPDWORD subkeys, LPDWORD max_subkey_len, LPDWORD max_class_len,
                                       LPDWORD values, LPDWORD max_value_name_len, LPDWORD max_value_len,
                                       LPDWORD security_size, struct _FILETIME *last_write);
WINADVAPI LONG WINAPI RegFlushKey(HKEY key);

WINADVAPI BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size);
WINADVAPI BOOL WINAPI GetUserNameA(LPSTR buffer, LPDWORD size);
