// Every id of the language module that another module of the package refers to exists in it:
// the description and name ids of the model's tables (module table, papers, paper sources),
// read from the tables themselves, and the string and template ids the other modules' code
// names. Ids that are known to have no text must stay without one, so that the callers'
// fallbacks keep applying.
#include <set>

#include "lang_support.h"
#include "referenced_ids.h"
#include "tables.h"

namespace langtest {
namespace {

class ReferencesTest : public LangModuleTest {
 protected:
  bool without_text(UINT id) const {
    for (UINT k : kReferencedWithoutText)
      if (k == id) return true;
    return false;
  }
  void expect_string(UINT id, const std::string &user) {
    if (without_text(id)) return;
    EXPECT_FALSE(string(id).empty()) << user << " refers to string " << id << ", which has no text";
  }
};

TEST_F(ReferencesTest, ModelTablesNameOnlyExistingStrings) {
  size_t checked = 0;
  for (const MODULES &m : Modules) {
    if (m.iDescriptionId < 0) continue;
    expect_string(UINT(m.iDescriptionId), "the module table");
    ++checked;
  }
  for (const DMPAPER &p : PAPER) expect_string(UINT(p.iNameId), "the paper table"), ++checked;
  for (const BINENTRY &b : BINS) expect_string(UINT(b.iNameId), "the paper-source table"), ++checked;
  EXPECT_GT(checked, size_t(NUM_PAPERS + NUM_BINS));
}

TEST_F(ReferencesTest, OtherModulesNameOnlyExistingStrings) {
  for (const References &r : referenced_strings())
    for (UINT id : r.ids) expect_string(id, r.user);
}

TEST_F(ReferencesTest, OtherModulesNameOnlyExistingTemplates) {
  for (const References &r : referenced_templates())
    for (UINT id : r.ids)
      EXPECT_NE(FindResourceW(module_, MAKEINTRESOURCEW(id), RT_DIALOG), nullptr)
          << r.user << " refers to dialog template " << id;
  for (const char16_t *name : kReferencedNamedTemplates)
    EXPECT_NE(FindResourceW(module_, name, RT_DIALOG), nullptr) << narrow(name);
}

TEST_F(ReferencesTest, IdsKnownWithoutTextHaveNone) {
  for (UINT id : kReferencedWithoutText) EXPECT_TRUE(string(id).empty()) << id;
}

}  // namespace
}  // namespace langtest
