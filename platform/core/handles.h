// The table of handles the layer issues. Every handle (file, event, thread, process, module,
// movable memory, and later GDI objects, windows, registry keys, printers) is a small non-zero
// number below 2^31 kept in a pointer-typed value, so a handle stored in a 32-bit field of a
// record still finds its object.
#pragma once

#include <windef.h>

#include <memory>

namespace plat {

enum class ObjectKind {
  File, Find, Mapping, Event, Mutex, Semaphore, Thread, Process, GlobalBlock,
  Heap, Module, RegistryKey, Printer, GdiObject, Window, Other,
  Dc,            // device contexts (gdi32)
  EngineObject,  // surfaces, palettes and devices of the graphics engine
};

// An object reachable through a handle. Closing the last handle drops the table's reference;
// the object dies when no waiter or other user still holds it.
class Object {
 public:
  virtual ~Object() = default;
  virtual ObjectKind kind() const = 0;
  // Called when CloseHandle removes this handle; the object may refuse (returns FALSE).
  virtual bool on_close() { return true; }
};

// Inserts an object and returns its new handle value (a multiple of 4 from 0x100 up).
HANDLE handle_insert(std::shared_ptr<Object> obj);
std::shared_ptr<Object> handle_get(HANDLE h);
bool handle_remove(HANDLE h);
// Number of live handles of one kind (tests look for leaks).
size_t handle_count(ObjectKind kind);

template <class T>
std::shared_ptr<T> handle_get_as(HANDLE h, ObjectKind kind) {
  auto o = handle_get(h);
  if (!o || o->kind() != kind) return nullptr;
  return std::static_pointer_cast<T>(o);
}

// Converts between handles and their table numbers.
inline uintptr_t handle_value(const void *h) { return reinterpret_cast<uintptr_t>(h); }
inline HANDLE handle_from_value(uintptr_t v) { return reinterpret_cast<HANDLE>(v); }

}  // namespace plat
