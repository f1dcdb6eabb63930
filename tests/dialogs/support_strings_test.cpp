// The engine's sort, overlap-safe move, character searches and WString.
#include <cstrings.h>
#include <gtest/gtest.h>
#include <machine_test.h>
#include <sort.h>
#include <wstring.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

size_t g_width;
int CompareFirstWord(const void *a, const void *b) {
  uint32_t x = 0, y = 0;
  std::memcpy(&x, a, std::min<size_t>(g_width, 4));
  std::memcpy(&y, b, std::min<size_t>(g_width, 4));
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

TEST(EngineSort, AgainstStdSort) {
  std::mt19937 rng(5);
  for (size_t width : {size_t(1), size_t(3), size_t(8), size_t(52)}) {
    g_width = width;
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(7), size_t(1000), size_t(20000)}) {
      for (int shape = 0; shape < 4; ++shape) {  // random, sorted, reversed, all equal
        std::vector<std::vector<unsigned char>> items(count, std::vector<unsigned char>(width));
        for (size_t i = 0; i < count; ++i) {
          uint32_t key = shape == 0 ? rng() % 97 : shape == 1 ? i : shape == 2 ? count - i : 7;
          if (width < 4) key &= (1u << (8 * width)) - 1;
          std::memcpy(items[i].data(), &key, std::min<size_t>(width, 4));
          for (size_t b = 4; b < width; ++b) items[i][b] = static_cast<unsigned char>(i * 7 + b);
        }
        std::vector<unsigned char> flat;
        for (auto &it : items) flat.insert(flat.end(), it.begin(), it.end());
        QuickSort(flat.data(), count, width, CompareFirstWord);
        // Same keys in order as std::sort gives, and the same multiset of whole elements.
        std::vector<std::vector<unsigned char>> got(count);
        for (size_t i = 0; i < count; ++i) got[i].assign(flat.begin() + i * width, flat.begin() + (i + 1) * width);
        for (size_t i = 1; i < count; ++i) ASSERT_LE(CompareFirstWord(got[i - 1].data(), got[i].data()), 0) << width << " " << count << " " << shape;
        std::sort(items.begin(), items.end());
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, items) << width << " " << count << " " << shape;
      }
    }
  }
  int one = 3;
  QuickSort(&one, 1, 0, CompareFirstWord);  // width 0: nothing happens
  EXPECT_EQ(one, 3);
}

TEST(EngineStrings, CmemmoveOverlapBothWays) {
  for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(63)}) {
    for (int shift : {-9, -8, -3, -1, 1, 3, 8, 9}) {
      std::vector<unsigned char> buf(100), want;
      for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<unsigned char>(i);
      want = buf;
      std::memmove(want.data() + 20 + shift, want.data() + 20, length);
      EXPECT_EQ(cmemmove(buf.data() + 20 + shift, buf.data() + 20, length), buf.data() + 20 + shift);
      EXPECT_EQ(buf, want) << length << " " << shift;
    }
  }
}

TEST(EngineStrings, CharacterSearchesStepWholeCharacters) {
  const WCHAR text[] = {u'a', 0xD83D, 0xDE00, u'b', 0xD83D, 0xDE00, u'a', 0};
  EXPECT_EQ(cstrchr(text, u'a'), text);
  EXPECT_EQ(cstrrchr(text, u'a'), text + 6);
  EXPECT_EQ(cstrchr(text, u'b'), text + 3);
  EXPECT_EQ(cstrchr(text, WCHAR(0xD83D)), text + 1);
  EXPECT_EQ(cstrchr(text, WCHAR(0xDE00)), nullptr) << "the second half of a pair is not a character";
  EXPECT_EQ(cstrrchr(text, WCHAR(0xDE00)), nullptr);
  EXPECT_EQ(cstrchr(text, u'z'), nullptr);
  EXPECT_EQ(cstrchr(static_cast<const WCHAR *>(nullptr), u'a'), nullptr);
  const char narrow[] = "a,b,c";
  EXPECT_EQ(cstrchr(narrow, ','), narrow + 1);
  EXPECT_EQ(cstrchr(narrow, ';'), nullptr);
}

TEST(EngineWString, CopyOnWriteAndTheSharedEmptyString) {
  WString empty;
  EXPECT_EQ(static_cast<const WCHAR *>(empty), WString::tmpPchNil());
  EXPECT_EQ(empty.GetRefCount(), -1);
  WString nullText(static_cast<const WCHAR *>(nullptr));
  EXPECT_EQ(static_cast<const WCHAR *>(nullText), WString::tmpPchNil());
  {
    WString copyOfEmpty(empty);
    copyOfEmpty += u"";
  }
  EXPECT_EQ(WString::tmpDataNil()->nRefs, -1) << "never counted, never freed";

  WString a(u"Paper");
  WString b(a);
  EXPECT_EQ(static_cast<const WCHAR *>(a), static_cast<const WCHAR *>(b)) << "shared";
  EXPECT_EQ(a.GetRefCount(), 2);
  b += u" size";
  EXPECT_EQ(std::u16string(a), u"Paper");
  EXPECT_EQ(std::u16string(b), u"Paper size");
  EXPECT_EQ(a.GetRefCount(), 1);
  EXPECT_EQ(b.GetLength(), 10);
  b += b;
  EXPECT_EQ(std::u16string(b), u"Paper sizePaper size");
  a = u"A4";
  EXPECT_EQ(std::u16string(a), u"A4");
  a = b;
  EXPECT_EQ(a.GetRefCount(), 2);
  a = u"";
  EXPECT_EQ(a.GetLength(), 0);
  EXPECT_EQ(b.GetRefCount(), 1);
}

TEST(EngineWString, ConcurrentCopiesOnTwoThreads) {
  WString shared(u"shared text");
  auto work = [&shared] {
    for (int i = 0; i < 20000; ++i) {
      WString copy(shared);
      WString other;
      other = copy;
      if (i % 100 == 0) other += u"!";
    }
  };
  std::thread t1(work), t2(work);
  t1.join();
  t2.join();
  EXPECT_EQ(shared.GetRefCount(), 1);
  EXPECT_EQ(std::u16string(shared), u"shared text");
}
