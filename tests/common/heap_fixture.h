// Fixture of the private heap's tests: a fresh machine per test with the address-space
// provider put back afterwards, and helpers over the heap's integrity walk.
#pragma once

#include <gtest/gtest.h>
#include <heap.h>
#include <machine_test.h>

#include <cstdint>
#include <cstring>

class HeapTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    baseline_ = plattest::LiveReservations();
  }
  void TearDown() override {
    plattest::SetVirtualProvider(0);
    MachineTest::TearDown();
  }

  // The heap's state; the walk must find it consistent.
  static privheap::HeapReport Walk(const privheap::Heap &heap) {
    privheap::HeapReport report;
    EXPECT_TRUE(heap.Check(&report)) << report.problem;
    return report;
  }
  // Reservations made since the test began.
  int NewReservations() const { return plattest::LiveReservations() - baseline_; }

  static uintptr_t Addr(const void *p) { return reinterpret_cast<uintptr_t>(p); }
  static void Fill(void *p, size_t n, uint8_t seed) {
    auto *b = static_cast<uint8_t *>(p);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 131 + (i >> 8));
  }
  static bool Holds(const void *p, size_t n, uint8_t seed) {
    auto *b = static_cast<const uint8_t *>(p);
    for (size_t i = 0; i < n; ++i)
      if (b[i] != uint8_t(seed + i * 131 + (i >> 8))) return false;
    return true;
  }

  int baseline_ = 0;
};

constexpr size_t KB = 1024;
constexpr size_t MB = 1024 * 1024;
