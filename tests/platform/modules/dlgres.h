// Ids of the dialog test module's resources.
#pragma once
#define IDD_CLASSIC 100
#define IDD_EXTENDED 101
#define IDD_KEYS 200
#define IDD_UNKNOWN_CLASS 300
#define IDD_TRUNC_ITEMS 301
#define IDD_TRUNC_TEXT 302
#define IDD_NESTED 400
#define IDD_PAGE 401
#define IDC_PUSH 10
#define IDC_EDIT 11
#define IDC_LABEL 12
#define IDC_LIST 13
#define IDC_SCROLL 14
#define IDC_COMBO 15
#define IDC_CUSTOM 16
#define IDC_RADIO1 20
#define IDC_RADIO2 21
#define IDC_RADIO3 22
#define IDC_APPLY 30
#define IDC_NAME_LABEL 31
#define IDC_NAME 32
#define IDC_CHECK 33
#define IDC_HELPBTN 34
