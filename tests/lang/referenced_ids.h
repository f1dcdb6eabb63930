// Ids of the language module that the other modules of the package refer to, by the module
// that refers to them: string ids (texts they load or show) and dialog-template ids (pages
// and dialogs they create). Add a module's references here when its code or tables name
// further ids; the references test then checks them against the module.
#pragma once

#include <vector>

#include <windows.h>

namespace langtest {

struct References {
  const char *user;
  std::vector<UINT> ids;
};

inline const std::vector<References> &referenced_strings() {
  static const std::vector<References> all = {
      {"dialog engine",
       {
           700, 705, 706, 707, 740, 760,
       }},
      {"model dialogs and services",
       {
           351, 352, 354, 355, 356, 357, 358, 359, 360, 361, 362, 363,
           367, 372, 6545, 7035, 7038, 7039, 7040, 7066, 7067, 7069, 7070, 7071,
           7073, 7074, 7075, 7076, 7077, 7078, 7079, 7080, 7082, 7085, 7086, 7087,
           7088, 7089, 7090, 7091, 7092, 7093, 7094, 7095, 7096, 7097, 7098, 7127,
           7128, 7129, 7130, 7133, 7134, 7137, 7138, 7139, 7140, 7141, 7142, 7143,
           7144, 7145, 7146, 7147, 7148, 7149, 7151, 7152, 7153, 7154, 7293, 7294,
           7295, 7296, 7297, 7298, 7299, 7300, 7301, 7302, 7303, 7304, 7305, 7306,
           7307, 7308, 7309, 7310, 7311, 7331, 7332, 7334, 7335, 7336, 7337, 7338,
           7339, 7340, 7342, 7363, 7364, 7365, 7366, 7367, 7368, 7369, 7370, 7371,
           7372, 7373, 7374, 7375, 7376, 7377, 7378, 7379, 7382, 7388, 7391, 7393,
           7400, 7401, 7407, 7408, 7409, 7414, 7415, 7418, 7419, 7421, 7425, 7426,
           7427, 7428, 7429, 7430, 7431, 7432, 7433, 7434, 7435, 7436, 7437, 7438,
           7439, 7440, 7441, 7442, 7443, 7446,
       }},
      {"model library",
       {
           7099,
       }},
      {"printer interface DLL",
       {
           702, 703, 704, 705, 806, 807, 808, 809, 810, 811, 19049,
       }},
  };
  return all;
}

// Dialog templates by id: the model's pages and pop-up dialogs, the job-control dialog, the
// status monitor's wait dialog and the watermark add-on's page. The About box is named.
inline const std::vector<References> &referenced_templates() {
  static const std::vector<References> all = {
      {"model library", {1000, 2000, 3000, 4000, 5000, 1500, 2500, 3500, 4500, 5500, 6500, 7500, 8500,
                         9500, 10500, 11500, 12500}},
      {"model dialogs and services", {8600, 8700}},
      {"watermark add-on", {19000}},
  };
  return all;
}
inline const char16_t *const kReferencedNamedTemplates[] = {u"ABOUTBOX"};

// Ids the other modules name although the module deliberately holds no text for them: the
// descriptions of the job-finishing core, spooler shim and journal player in the module table,
// and the names of the overlay destinations, which only a question this model's pages cannot
// reach would show. A lookup finds nothing and the caller's fallback applies.
inline const UINT kReferencedWithoutText[] = {768, 770, 771, 6500, 6502, 6504, 6506, 6508};

}  // namespace langtest
