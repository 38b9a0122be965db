#pragma once

#include <lua.hpp>

// Access to tables and userdata that scripts may have tampered with: no metamethod runs and no type is assumed.
namespace Kiv {

/// Pushes the field of the table at `index` and returns its type.
int RawGetField(lua_State* L, int index, const char* name);
/// Pops a value into the field of the table at `index`.
void RawSetField(lua_State* L, int index, const char* name);
bool HasRawField(lua_State* L, int index, const char* name);

/// Pushes the table with weak values in that field of the table at `index`, after making it if there is none.
void PushWeakTable(lua_State* L, int index, const char* name);

/// Pushes the table of fields that scripts stored on the full userdata at `index`. It is the user value, which is made
/// on first use with the field `mark` set.
void PushFieldTable(lua_State* L, int index, const char* mark);

/// The memory of the userdata at `index` if it holds a Block, else null. Scripts cannot write to a userdata, so a Block
/// is known by its size and by its `tag`, which points to the static Block::tag_anchor.
template <class Block>
Block* ToBlock(lua_State* L, int index) {
  auto* block = static_cast<Block*>(lua_touserdata(L, index));
  return block && lua_rawlen(L, index) == sizeof(Block) && block->tag == &Block::tag_anchor ? block : nullptr;
}

}  // namespace Kiv
