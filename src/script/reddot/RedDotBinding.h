#pragma once
// The red-dot tree for the scripts: RedDotTree.GetInstance() with the tree's
// eleven operations as methods (states as two arguments, marked and count;
// GetOrCreate and Find answer whether a node is there, the node type stays
// on this side), plus IsMarked and GetCount to read a path; RedDotView.Create
// and CreateOn (kind, transform) with the views' seven script operations.

struct lua_State;

namespace kestrel::script {

void OpenRedDotBinding(lua_State* L);

}  // namespace kestrel::script
