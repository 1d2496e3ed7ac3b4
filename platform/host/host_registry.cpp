/*
 * Keeps the registry as a tree of shared nodes under one root named HKEY_LOCAL_MACHINE, with
 * numbered handles that each point at a node and carry the rights granted when it was opened. Each
 * operation except close_key first turns its handle into a node through Impl::resolve, which
 * checks the rights it needs, then asks the fault hook, then walks or changes the tree. Deleting a
 * key unlinks it from its parent and flags it and its descendants, so handles still holding it
 * fail with 1018 instead of reaching a detached tree. Refusals are kept apart from the tree, by
 * folded full path, and are checked only on the exact key being opened, created under or deleted.
 */
#include "platform/host/host_registry.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/win_types.h"

namespace tv {

namespace {

// Returned by resolve for a handle whose node, or an ancestor of it, was deleted while the handle
// stayed open.
constexpr uint32_t kKeyDeleted = 1018;  // ERROR_KEY_DELETED
constexpr char16_t kRootName[] = u"HKEY_LOCAL_MACHINE";

// The lookup form of a path for the refused map, lowering each character with ascii_lower, so
// "HKEY_LOCAL_MACHINE\Software" and "hkey_local_machine\SOFTWARE" give the same key.
std::u16string folded(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = ascii_lower(c);
  return out;
}

// Generic rights and MAXIMUM_ALLOWED become the key rights they stand for;
// the WOW64 view bits choose no right.
uint32_t normalized_access(uint32_t access) {
  constexpr uint32_t kGenericRead = 0x80000000u, kGenericWrite = 0x40000000u;
  constexpr uint32_t kGenericExecute = 0x20000000u, kGenericAll = 0x10000000u;
  constexpr uint32_t kMaximumAllowed = 0x02000000u, kKeyWrite = 0x20006u;
  // Clears every generic bit and the view bits first, then adds the key rights each generic bit
  // stands for; for example GENERIC_READ alone becomes exactly reg::kKeyRead.
  uint32_t out = access & ~(kGenericRead | kGenericWrite | kGenericExecute | kGenericAll |
                            kMaximumAllowed | 0x300u);
  if (access & (kGenericRead | kGenericExecute)) out |= reg::kKeyRead;
  if (access & kGenericWrite) out |= kKeyWrite;
  if (access & (kGenericAll | kMaximumAllowed)) out |= reg::kKeyAllAccess;
  return out;
}

// Splits "a\b\c" into its names; a trailing separator is allowed, an empty
// name elsewhere is not.
bool split_path(std::u16string_view path, std::vector<std::u16string_view>* names) {
  // Cleared first, so a caller reusing the vector never sees names from an earlier path.
  names->clear();
  while (!path.empty()) {
    const size_t cut = path.find(u'\\');
    const std::u16string_view name = path.substr(0, cut);
    // Catches a leading separator and a doubled one ("a\\b"); a trailing one ends the loop with
    // text left empty, so "a\b\" gives two names and an empty path gives none.
    if (name.empty()) return false;
    names->push_back(name);
    if (cut == std::u16string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return true;
}

}  // namespace

struct HostRegistry::Impl {
  struct Node {
    std::u16string name;
    Node* parent = nullptr;
    bool deleted = false;
    // A value name is stored as first written; later writes and lookups match it ignoring case.
    std::vector<std::pair<std::u16string, RegValue>> values;  // in set order
    // Shared so a handle can keep a node alive after delete_key has removed it from this list.
    std::vector<std::shared_ptr<Node>> children;               // in creation order
  };
  struct Handle {
    std::shared_ptr<Node> node;
    uint32_t access = 0;
  };

  // Never deleted and never in the handles map; it is reached through the kHklm pseudo-handle.
  std::shared_ptr<Node> root = std::make_shared<Node>();
  std::map<RegKey, Handle> handles;
  // Only ever grows by 4 in add_handle, so a closed handle number is not given out again and a
  // stale handle gets 6 from resolve.
  RegKey next_handle = 0x100;
  // Keyed by folded full path, so a refusal matches however the key's name is spelled; the mask is
  // compared with the access asked for.
  std::map<std::u16string, uint32_t> refused;  // folded full path -> mask

  Impl() { root->name = kRootName; }

  // A linear search in creation order, matching names with ascii_iequal; returns null when there
  // is no such child.
  static std::shared_ptr<Node> child(const Node& node, std::u16string_view name) {
    for (const auto& c : node.children)
      if (ascii_iequal(c->name, name)) return c;
    return nullptr;
  }

  static std::shared_ptr<Node> add_child(Node& node, std::u16string_view name) {
    auto c = std::make_shared<Node>();
    c->name = std::u16string(name);
    // A raw pointer back up; the parent owns the child, not the other way round, so no ownership
    // cycle forms.
    c->parent = &node;
    node.children.push_back(c);
    return c;
  }

  // Builds the full path by recursing to the root, e.g. "HKEY_LOCAL_MACHINE\Software\Run"; a node
  // whose parent was cleared by delete_key gives just its own name.
  static std::u16string path_of(const Node& node) {
    if (node.parent == nullptr) return node.name;
    return path_of(*node.parent) + u'\\' + node.name;
  }

  static RegValue* find_value(Node& node, std::u16string_view name) {
    for (auto& [n, v] : node.values)
      if (ascii_iequal(n, name)) return &v;
    return nullptr;
  }

  // Flags the whole sub-tree, because open handles may point at any descendant and each must then
  // fail in resolve.
  static void mark_deleted(Node& node) {
    node.deleted = true;
    for (auto& c : node.children) mark_deleted(*c);
  }

  static void remove_child(Node& parent, const Node& gone) {
    auto& list = parent.children;
    // Removes by identity rather than name, so only the one node leaves the list.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& c) { return c.get() == &gone; }),
               list.end());
  }

  // The node at a full path such as HKEY_LOCAL_MACHINE\Software, or null.
  std::shared_ptr<Node> find_path(std::u16string_view full) const {
    std::vector<std::u16string_view> names;
    // An empty name anywhere, or an empty path, finds nothing.
    if (!split_path(full, &names) || names.empty()) return nullptr;
    // Accepts the long root name or HKLM, in any case, as the first name.
    if (!ascii_iequal(names[0], kRootName) && !ascii_iequal(names[0], u"HKLM")) return nullptr;
    std::shared_ptr<Node> node = root;
    // Stops as soon as a name is missing, leaving node null.
    for (size_t i = 1; node && i < names.size(); ++i) node = child(*node, names[i]);
    return node;
  }

  // The handle's entry, or an error: 6 for an unknown handle, 1018 for a key
  // deleted while open, 5 when the handle lacks one of the needed rights.
  uint32_t resolve(RegKey key, uint32_t needed, Handle* out) const {
    // The root pseudo-handle always resolves with full access and never fails, even though it is
    // not in the map.
    if (key == kHklm) {
      *out = Handle{root, reg::kKeyAllAccess};
      return win_error::kSuccess;
    }
    const auto it = handles.find(key);
    if (it == handles.end()) return win_error::kInvalidHandle;
    if (it->second.node->deleted) return kKeyDeleted;
    // A needed mask of 0 passes any live handle; open, create and delete_key rely on this to
    // ignore the parent handle's rights.
    if ((it->second.access & needed) != needed) return win_error::kAccessDenied;
    *out = it->second;
    return win_error::kSuccess;
  }

  bool is_refused(const Node& node, uint32_t access) const {
    // Checks only this key's own path, so a refusal on a parent does not reach its sub-keys.
    const auto it = refused.find(folded(path_of(node)));
    // Any shared bit refuses: a mask of KEY_SET_VALUE refuses an open asking KEY_ALL_ACCESS but
    // not one asking KEY_READ.
    return it != refused.end() && (access & it->second) != 0;
  }

  RegKey add_handle(std::shared_ptr<Node> node, uint32_t access) {
    const RegKey key = next_handle;
    next_handle += 4;
    handles[key] = Handle{std::move(node), access};
    return key;
  }
};

HostRegistry::HostRegistry() : impl_(std::make_unique<Impl>()) {}
HostRegistry::~HostRegistry() = default;

void HostRegistry::refuse_access(std::u16string_view key_path, uint32_t mask) {
  std::vector<std::u16string_view> names;
  // The first name is skipped whatever it is and replaced by the long root name, so
  // "HKLM\Software" is stored as "hkey_local_machine\software".
  split_path(key_path, &names);
  std::u16string path = kRootName;
  for (size_t i = 1; i < names.size(); ++i) path += u'\\' + std::u16string(names[i]);
  impl_->refused[folded(path)] = mask;
}

bool HostRegistry::key_exists(std::u16string_view key_path) const {
  return impl_->find_path(key_path) != nullptr;
}

std::optional<RegValue> HostRegistry::value(std::u16string_view key_path,
                                            std::u16string_view name) const {
  const auto node = impl_->find_path(key_path);
  if (!node) return std::nullopt;
  const RegValue* v = Impl::find_value(*node, name);
  return v ? std::optional<RegValue>(*v) : std::nullopt;
}

std::vector<std::u16string> HostRegistry::value_names(std::u16string_view key_path) const {
  std::vector<std::u16string> out;
  if (const auto node = impl_->find_path(key_path))
    for (const auto& [n, v] : node->values) out.push_back(n);
  return out;
}

std::vector<std::u16string> HostRegistry::subkey_names(std::u16string_view key_path) const {
  std::vector<std::u16string> out;
  if (const auto node = impl_->find_path(key_path))
    for (const auto& c : node->children) out.push_back(c->name);
  return out;
}

size_t HostRegistry::open_handles() const { return impl_->handles.size(); }

uint32_t HostRegistry::open_key(RegKey parent, std::u16string_view name, uint32_t access,
                                RegKey* out) {
  *out = 0;
  Impl::Handle base;
  // Needs no right on the parent, only a live handle.
  if (uint32_t e = impl_->resolve(parent, 0, &base)) return e;
  if (fault)
    if (uint32_t e = fault(RegOp::kOpen, Impl::path_of(*base.node), name)) return e;
  std::vector<std::u16string_view> names;
  // An empty name gives no names and opens a new handle to the parent's own key.
  if (!split_path(name, &names)) return win_error::kBadPathName;
  std::shared_ptr<Impl::Node> node = base.node;
  for (const auto& n : names) {
    node = Impl::child(*node, n);
    if (!node) return win_error::kFileNotFound;
  }
  const uint32_t granted = normalized_access(access);
  // Checked with the normalized rights, so a refusal of KEY_QUERY_VALUE also refuses GENERIC_READ.
  if (impl_->is_refused(*node, granted)) return win_error::kAccessDenied;
  *out = impl_->add_handle(node, granted);
  return win_error::kSuccess;
}

// The right to create comes from the key's own security, not from the rights
// of the parent's handle: Windows creates a sub-key under a KEY_READ handle.
uint32_t HostRegistry::create_key(RegKey parent, std::u16string_view name, uint32_t access,
                                  RegKey* out) {
  *out = 0;
  Impl::Handle base;
  if (uint32_t e = impl_->resolve(parent, 0, &base)) return e;
  if (fault)
    if (uint32_t e = fault(RegOp::kCreate, Impl::path_of(*base.node), name)) return e;
  std::vector<std::u16string_view> names;
  if (!split_path(name, &names)) return win_error::kBadPathName;
  const uint32_t granted = normalized_access(access);
  std::shared_ptr<Impl::Node> node = base.node;
  for (const auto& n : names) {
    auto next = Impl::child(*node, n);
    if (!next) {
      // Each missing name is checked against the node it would go under; names created earlier in
      // the loop stay in the tree if a later step is refused.
      if (impl_->is_refused(*node, reg::kKeyCreateSubKey)) return win_error::kAccessDenied;
      next = Impl::add_child(*node, n);
    }
    node = next;
  }
  // An existing key is reopened rather than failing, as long as the asked rights are not refused.
  if (impl_->is_refused(*node, granted)) return win_error::kAccessDenied;
  *out = impl_->add_handle(node, granted);
  return win_error::kSuccess;
}

uint32_t HostRegistry::subkey_count(RegKey key, uint32_t* count) {
  Impl::Handle h;
  if (uint32_t e = impl_->resolve(key, reg::kKeyQueryValue, &h)) return e;
  if (fault)
    if (uint32_t e = fault(RegOp::kSubkeyCount, Impl::path_of(*h.node), {})) return e;
  *count = static_cast<uint32_t>(h.node->children.size());
  return win_error::kSuccess;
}

// Names become 8-bit text as the ANSI code page would give them for Latin-1;
// other characters become '?'.
uint32_t HostRegistry::enum_key_a(RegKey key, uint32_t index, char* buffer, uint32_t* size) {
  Impl::Handle h;
  if (uint32_t e = impl_->resolve(key, reg::kKeyEnumerateSubKeys, &h)) return e;
  if (fault)
    if (uint32_t e = fault(RegOp::kEnum, Impl::path_of(*h.node), {})) return e;
  // An index past the end is how a caller learns the enumeration is over.
  if (index >= h.node->children.size()) return win_error::kNoMoreItems;
  const std::u16string& name = h.node->children[index]->name;
  // *size counts characters including the terminator on entry: for "Run" a size of 3 gives
  // kMoreData and leaves *size as it was, while 4 writes "Run" and its terminator and sets *size
  // to 3.
  if (name.size() >= *size) return win_error::kMoreData;  // writes nothing
  for (size_t i = 0; i < name.size(); ++i)
    buffer[i] = name[i] < 0x100 ? static_cast<char>(name[i]) : '?';
  buffer[name.size()] = '\0';
  *size = static_cast<uint32_t>(name.size());
  return win_error::kSuccess;
}

uint32_t HostRegistry::query_value(RegKey key, std::u16string_view name, uint32_t* type,
                                   uint8_t* data, uint32_t* size) {
  Impl::Handle h;
  if (uint32_t e = impl_->resolve(key, reg::kKeyQueryValue, &h)) return e;
  if (fault)
    if (uint32_t e = fault(RegOp::kQuery, Impl::path_of(*h.node), name)) return e;
  // A buffer without a size cannot be bounds-checked.
  if (data != nullptr && size == nullptr) return win_error::kInvalidParameter;
  const RegValue* v = Impl::find_value(*h.node, name);
  if (v == nullptr) return win_error::kFileNotFound;
  // The type is written even when the call then returns kMoreData.
  if (type) *type = v->type;
  const auto stored = static_cast<uint32_t>(v->data.size());
  // With no size there is nothing to report beyond presence and type.
  if (size == nullptr) return win_error::kSuccess;
  // A null data pointer with a size asks only for the length: *size becomes the stored byte count
  // and the call succeeds; a 10-byte value with *size 8 gives kMoreData and *size 10.
  if (data != nullptr && stored > *size) {
    *size = stored;
    return win_error::kMoreData;  // copies nothing
  }
  if (data != nullptr) std::copy(v->data.begin(), v->data.end(), data);
  *size = stored;
  return win_error::kSuccess;
}

uint32_t HostRegistry::set_value(RegKey key, std::u16string_view name, uint32_t type,
                                 const uint8_t* data, uint32_t size) {
  Impl::Handle h;
  if (uint32_t e = impl_->resolve(key, reg::kKeySetValue, &h)) return e;
  if (fault)
    if (uint32_t e = fault(RegOp::kSet, Impl::path_of(*h.node), name)) return e;
  // A null pointer with size 0 stores an empty value.
  if (data == nullptr && size != 0) return win_error::kInvalidParameter;
  RegValue fresh{type, std::vector<uint8_t>(data, data + size)};
  if (RegValue* v = Impl::find_value(*h.node, name)) {
    *v = std::move(fresh);  // keeps the name as first stored, and its place
  } else {
    h.node->values.emplace_back(std::u16string(name), std::move(fresh));
  }
  return win_error::kSuccess;
}

uint32_t HostRegistry::delete_value(RegKey key, std::u16string_view name) {
  Impl::Handle h;
  // Deleting a value needs the same right as setting one.
  if (uint32_t e = impl_->resolve(key, reg::kKeySetValue, &h)) return e;
  if (fault)
    if (uint32_t e = fault(RegOp::kDeleteValue, Impl::path_of(*h.node), name)) return e;
  auto& values = h.node->values;
  const auto it = std::find_if(values.begin(), values.end(),
                               [&](const auto& nv) { return ascii_iequal(nv.first, name); });
  if (it == values.end()) return win_error::kFileNotFound;
  values.erase(it);
  return win_error::kSuccess;
}

// Like RegDeleteKeyW: the sub-key is opened with DELETE (the parent handle's
// rights do not matter) and must have no sub-keys of its own.
uint32_t HostRegistry::delete_key(RegKey parent, std::u16string_view name) {
  Impl::Handle base;
  // The parent handle only has to be live; the rights checked are the refusals on the sub-key
  // itself.
  if (uint32_t e = impl_->resolve(parent, 0, &base)) return e;
  if (fault)
    if (uint32_t e = fault(RegOp::kDeleteKey, Impl::path_of(*base.node), name)) return e;
  std::vector<std::u16string_view> names;
  if (!split_path(name, &names)) return win_error::kBadPathName;
  if (names.empty()) return win_error::kAccessDenied;  // a key cannot delete itself here
  std::shared_ptr<Impl::Node> node = base.node;
  for (const auto& n : names) {
    node = Impl::child(*node, n);
    if (!node) return win_error::kFileNotFound;
  }
  // A refusal whose mask contains DELETE stops the delete before the emptiness check.
  if (impl_->is_refused(*node, reg::kDelete)) return win_error::kAccessDenied;
  // Only a leaf can go; a loader deletes a tree from the bottom up.
  if (!node->children.empty()) return win_error::kAccessDenied;
  // The node must be removed from its parent while the parent pointer is still set, since the next
  // line clears it.
  Impl::remove_child(*node->parent, *node);
  Impl::mark_deleted(*node);
  // Cleared so the detached node no longer refers to a parent it is not listed under.
  node->parent = nullptr;
  return win_error::kSuccess;
}

uint32_t HostRegistry::close_key(RegKey key) {
  // The pseudo-handle was never added, so closing it is always accepted and has no effect.
  if (key == kHklm) return win_error::kSuccess;
  // erase returns the number removed, so closing the same handle twice gives 6 the second time.
  return impl_->handles.erase(key) ? win_error::kSuccess : win_error::kInvalidHandle;
}

}  // namespace tv
