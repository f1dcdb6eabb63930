// Ids of the resource test module's script.
#define IDS_HELLO 1
#define IDS_SECOND 17
#define IDS_EMPTY_BLOCK_NEIGHBOUR 18
#define IDS_LONG 300
#define IDD_PAGE 200
#define IDM_MAIN 300
#define IDC_NAME 1001
