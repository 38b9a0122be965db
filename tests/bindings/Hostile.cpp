#include "bindings/Hostile.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "app/view/Controller.h"
#include "app/view/View.h"
#include "script/LuaObject.h"

namespace Kiv::Testing {

const Files kHostilePackage = {
    {"app.xml", R"(<Application id="test"><Script value="main.lua"/>
                     <Resource><Template id="row" size="30,20"><Texture id="back" color="ff0000ff"/>
                       <Text id="label" anchors="15"/></Template></Resource></Application>)"},
    {"main.lua", ""},
    {"box.xml", R"(<View id="box" size="40,30"><View id="inner" pos="1,2" size="10,10"/></View>)"},
    {"form.xml", R"(<View id="form" size="200,200"><Texture id="back" color="ff102030"/>
                      <View id="check" size="10,10"><Controller type="CheckBox"/></View>
                      <View id="radio" pos="10,0" size="10,10"><Controller type="RadioButton"/></View>
                      <View id="button" pos="20,0" size="10,10"><Texture id="Normal"/><Controller type="Button"/></View>
                      <View id="hbar" pos="0,20" size="100,10"><View id="thumb" size="10,10"/>
                        <Controller type="HScrollBar"/></View>
                      <View id="vbar" pos="100,20" size="10,100"><View id="thumb" size="10,10"/>
                        <Controller type="VScrollBar"/></View>
                      <View id="list" pos="0,40" size="100,60">
                        <Template id="ListItem" size="30,20"><Text id="label"/></Template>
                        <Controller type="ListView"/>
                      </View>
                      <View id="combo" pos="0,100" size="100,20">
                        <View id="SelectItem" size="50,20"><Text id="label"/></View>
                        <View id="DropDownList" size="100,60" margin="0,20,0,0">
                          <Template id="ListItem" size="30,20"><Text id="label"/></Template>
                          <Controller type="ListView"/>
                        </View>
                        <Controller type="ComboBox"/>
                      </View>
                      <View id="scroll" pos="110,0" size="50,50"><View id="content" size="80,80"/>
                        <Controller type="ScrollView"/></View>
                      <Text id="label" pos="0,130" size="50,20" value="text"/>
                      <Image id="picture" pos="60,130" size="20,20"/>
                      <Canvas id="canvas" pos="90,130" size="20,20"/>
                    </View>)"},
};

namespace {

// What the walk knows of Lua itself, and of the objects it made. It runs in the application's state, as the
// application's own scripts do.
constexpr std::string_view kWalker = R"lua(
local foreign, null_pointer, dressed, long_text_length = ...
local H = {targets = {}, values = {}, labels = {}, good = {}, views = {}, foreign = {}}
local NIL = 1  -- The index of nil among the values.
local light = __APP

local lua_own = {}
for name in ([[_G _VERSION assert collectgarbage dofile error getmetatable ipairs load loadfile next pairs pcall print
    rawequal rawget rawlen rawset require select setmetatable tonumber tostring type xpcall coroutine table os string
    math utf8 debug io package]]):gmatch('%S+') do lua_own[name] = true end

local function sorted_keys(t)
  local keys = {}
  for key in next, t do if type(key) == 'string' then keys[#keys + 1] = key end end
  table.sort(keys)
  return keys
end

-- Adds what it has not found before: the class tables get their finaliser and "GetType" when a first object of the
-- class reaches a script.
local seen = {}
function H.discover(own)
  for _, name in ipairs(own) do lua_own[name] = true end
  local visited = {}
  local function walk(prefix, t)
    if visited[t] then return end
    visited[t] = true
    for _, key in ipairs(sorted_keys(t)) do
      local value = rawget(t, key)
      if type(value) == 'function' and not seen[value] then
        seen[value] = true
        H.targets[#H.targets + 1] = {name = prefix .. key, fn = value}
      elseif type(value) == 'table' then
        walk(prefix .. key .. '.', value)
      end
    end
  end
  local globals = {}
  for _, key in ipairs(sorted_keys(_G)) do
    local value = rawget(_G, key)
    if lua_own[key] then
      if type(value) == 'table' then visited[value] = true end
    elseif type(value) == 'function' or type(value) == 'table' then
      globals[key] = value
    end
  end
  walk('', globals)
  local registry = debug.getregistry()
  for _, key in ipairs(sorted_keys(registry)) do
    local class = rawget(registry, key)
    if type(class) == 'table' and (rawget(class, '__kivobject') ~= nil or rawget(class, '__base') ~= nil) then
      walk(key .. ':', class)
    end
  end
  local names = {}
  for index, target in ipairs(H.targets) do names[index] = target.name end
  return names
end

local function try(f, ...)
  if type(f) ~= 'function' then return nil end
  local ok, a, b = pcall(f, ...)
  if ok then return a, b end
end

function H.renew()
  local values, labels, good, views = {n = 0}, {}, {}, {}
  local function add(label, value)
    values.n = values.n + 1
    values[values.n], labels[values.n] = value, label
    return values.n
  end
  local function object(label, value)
    if type(value) ~= 'userdata' then return end
    local index = add(label, value)
    local metatable = getmetatable(value)
    local base = type(metatable) == 'table' and rawget(metatable, '__base')
    if type(base) == 'table' then
      for name in next, base do good[name] = good[name] or index end
    end
    if type(base) == 'table' and base.View then
      views[#views + 1] = value
      local controller = try(value.GetController, value)
      if controller then good[try(controller.GetType, controller) or ''] = index end
    end
  end

  add('nil', nil)
  good['number'] = add('1', 1)
  good['string'] = add("'x'", 'x')
  good['function'] = add('function', function() end)
  good['table'] = add('{}', {})
  good['value or table'] = good['table']
  good['boolean'] = add('true', true)
  add('false', false)
  for _, number in ipairs({0 / 0, math.huge, -math.huge, math.maxinteger, math.mininteger, 2 ^ 63, -2 ^ 63, 2 ^ 31,
                           -2 ^ 31 - 1, 2 ^ 32, -1, 0, 1e308, -1e308, 0.5, -0.0, 5e-324}) do
    add(string.format('%.17g', number), number)
  end
  add("''", '')
  add('a long text', string.rep('x', long_text_length))
  add("'a\\0b'", 'a\0b')
  add("'123'", '123')
  add('invalid UTF-8', '\xff\xfe\x80')
  add("'box.xml'", 'box.xml')
  add('a path upwards', '../../../../../../etc/passwd')
  add("'OnClick'", 'OnClick')
  local cyclic = {}
  cyclic[1], cyclic.self = cyclic, cyclic
  add('a table that holds itself', cyclic)
  local deep = {}
  local level = deep
  for _ = 1, 300 do level[1] = {}; level = level[1] end
  add('a table 300 deep', deep)
  add('a far index', {[1e9] = 1, [-1] = 2, [0.5] = 3})
  add('a boolean key', {[true] = 1})
  add('a table key', {[{}] = 1})
  add('a table with traps', setmetatable({}, {__name = 'View', __index = error, __newindex = error, __len = error,
                                               __tostring = error, __pairs = error}))
  add('a coroutine', coroutine.create(function() end))
  local finished = coroutine.create(function() end)
  coroutine.resume(finished)
  add('a finished coroutine', finished)
  add('print', print)
  add('coroutine.yield', coroutine.yield)
  add('a function that raises', function() error('raised') end)
  add('a function that clears', function(sender)
    if type(sender) == 'userdata' then pcall(sender.ClearChildren, sender) end
    collectgarbage()
  end)
  add('light userdata', light)
  add('a null light userdata', null_pointer)
  add('userdata of no class', foreign)
  for _, pair in ipairs(H.foreign) do
    local index = add(pair[1], pair[2])
    if getmetatable(pair[2]) == debug.getregistry().View then views[#views + 1] = pair[2] end
  end

  -- Live objects: each constructor's, the views of every controller, and what they lead to.
  local form = try(CreateRootView, 'form.xml')
  object('the root view', form)
  local free = try(CreateView, 'form.xml')
  object('a free view', free)
  for _, name in ipairs({'check', 'radio', 'button', 'hbar', 'vbar', 'list', 'combo', 'scroll', 'label', 'picture',
                         'canvas', 'thumb', 'content'}) do
    object("the child '" .. name .. "'", form and try(form.GetUIObject, form, name))
  end
  local check = form and try(form.GetChild, form, 'check')
  object('a controller', check and try(check.GetController, check))
  object('a texture', form and try(form.GetTexture, form, 'back'))
  local template = try(GetTemplate, 'row')
  object('a template', template)
  object('a template view', template and try(template.CreateView, template, 'made'))
  for _, target in ipairs(H.targets) do
    local class = target.name:match('([%w_]+)$')
    if rawget(debug.getregistry(), class) and not target.name:find(':') then
      object('a new ' .. class, try(target.fn))
    end
  end
  local canvas = form and try(form.GetUIObject, form, 'canvas')
  object('a linear gradient', canvas and try(canvas.CreateLinearGradient, canvas, 0, 0, 10, 10))
  object('a radial gradient', canvas and try(canvas.CreateRadialGradient, canvas, 5, 5, 1, 5, 5, 5))

  -- Dead objects: a finalised userdata, a destroyed root view, a view taken from its tree, and a gradient dressed
  -- as a view.
  local graveyard = {}
  do
    local keeper = setmetatable({try(UI and UI.View)}, {__gc = function(t) graveyard[1] = t[1] end})
    keeper = nil
  end
  -- One collection runs the keeper's finaliser, which was set last, and then the view's.
  collectgarbage()
  if graveyard[1] then add('a finalised view', graveyard[1]) end
  local destroyed = try(CreateRootView, 'box.xml')
  if destroyed then try(DestroyRootView, destroyed); add('a destroyed root view', destroyed) end
  local orphan = free and try(free.GetChild, free, 'check')
  if orphan then try(free.DeleteChild, free, orphan); add('a view taken from its tree', orphan) end
  local disguised = canvas and try(canvas.CreateLinearGradient, canvas, 0, 0, 1, 1)
  if disguised and form then
    debug.setmetatable(disguised, getmetatable(form))
    add('a gradient with the metatable of a view', disguised)
  end
  for _, userdata in ipairs(dressed) do
    if form then
      debug.setmetatable(userdata, getmetatable(form))
      add('userdata of no class with the metatable of a view', userdata)
    end
  end
  H.values, H.labels, H.good, H.views, H.signatures = values, labels, good, views, {}
  return values.n
end

local function expected_at(message)
  if type(message) ~= 'string' then return nil end
  local position, inner = message:match("^bad argument #(%d+) to '[^']*' %((.*)%)$")
  if not position then return nil end
  return tonumber(position), inner:match('^(.-) expected, got ')
end

-- The arguments that the function accepts, as far as its errors tell them.
local function signature(fn)
  local values, good, accepted = H.values, H.good, {}
  for _ = 1, 12 do
    local arguments = {}
    for k = 1, #accepted do arguments[k] = values[accepted[k]] end
    local ok, message = pcall(fn, table.unpack(arguments, 1, #accepted))
    if ok then break end
    local position, expected = expected_at(message)
    if not position or position > #accepted + 1 or not good[expected] or accepted[position] == good[expected] then
      break
    end
    accepted[position] = good[expected]
  end
  return accepted
end

-- Handlers that change the tree under the event that runs them, or call anything at all.
local events = {}
for name in ([[OnClick OnDblClick OnMouseDown OnMouseUp OnMouseMove OnMouseWheel OnMouseEnter OnMouseLeave
    OnMouseHover OnKeyDown OnKeyUp OnFocusChanged OnMove OnResize OnTimer OnAnimation OnSetValue OnGetValue
    OnCheckedChanged OnSelectedChanged OnThumbPosition OnThumbTrack OnInc OnDec OnIncPage OnDecPage OnEndScroll
    OnVisibleChanged OnEnabledChanged OnDragStart OnDragEnd OnCreateView OnDestroyView OnExit]]):gmatch('%S+') do
  events[#events + 1] = name
end
local chosen = 0
local function any_value()
  chosen = chosen + 1
  return H.values[chosen % H.values.n + 1]
end
local handlers = {
  function(sender) local parent = sender:GetParent(); if parent then parent:DeleteChild(sender) end end,
  function(sender) local parent = sender:GetParent(); if parent then parent:ClearChildren() end end,
  function(sender) sender:ClearChildren() end,
  function(sender) DestroyRootView(sender:GetRoot()) end,
  function() Exit() end,
  function(sender) local view = UI.View(); view:AddChild(sender); sender:AddChild(view) end,
  function(sender) CreateRootView('form.xml'):AddChild(sender) end,
  function(sender) sender:SetVisible(false); sender:SetEnable(false); sender:SetSize(0, 0) end,
  function(sender, ...) sender:DetachEvent(...) end,
  function() collectgarbage() end,
  function() error('raised') end,
  function(...)
    local target = H.targets[chosen % #H.targets + 1]
    chosen = chosen + 1
    pcall(target.fn, any_value(), any_value(), any_value())
    return any_value()
  end,
  function() return any_value() end,
  -- Finalisers that change the tree whenever the collector next runs, which may be inside any native call.
  function(sender)
    for _ = 1, 8 do
      setmetatable({}, {__gc = function()
        pcall(sender.ClearChildren, sender)
        pcall(DestroyRootView, sender)
        pcall(function() sender:GetParent():DeleteChild(sender) end)
      end})
    end
  end,
}

-- Attaches a handler for one event to a value, as a script would; false when the value takes none.
function H.attach(value, event, handler)
  local receiver = H.values[value]
  local name = events[event % #events + 1]
  local body = handlers[handler % #handlers + 1]
  return (pcall(function() receiver:AttachEvent(name, function(...) return body(...) end) end))
end

-- The arguments that the target accepts, with one replaced by a value; the position may be one or two past them.
function H.planned(target, position, value)
  local accepted = H.signatures[target] or signature(H.targets[target].fn)
  H.signatures[target] = accepted
  position = position % (#accepted + 2) + 1
  local call = {}
  for k = 1, math.max(#accepted, position) do call[k] = accepted[k] or NIL end
  call[position] = value % H.values.n + 1
  return call
end

function H.plan(target)
  local fn, count = H.targets[target].fn, H.values.n
  local accepted = signature(fn)
  local calls = {{}}
  for value = 1, count do calls[#calls + 1] = {value} end
  for position = (#accepted == 0 and 2 or 1), #accepted + 2 do
    for value = 1, count do
      local call = {}
      for k = 1, math.max(#accepted, position) do call[k] = accepted[k] or NIL end
      call[position] = value
      calls[#calls + 1] = call
    end
  end
  return calls
end

return H
)lua";

std::string TypeOf(lua_State* L, int index) { return luaL_typename(L, index); }

void PushField(lua_State* L, int table_ref, const char* field) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, table_ref);
  lua_getfield(L, -1, field);
  lua_remove(L, -2);
}

// What scripts can set on a view, hashed: this runs around every call. The views among the values stand for the tree.
class Fingerprint {
 public:
  void Add(const UIObject& object) {
    Add(object.GetName());
    Add(object.GetMetadataType());
    for (const KivRect& rect : {object.GetRect(), object.GetMargin()}) {
      for (const int32_t side : {rect.left, rect.top, rect.right, rect.bottom}) Add(side);
    }
    for (const int32_t flag : {object.GetAlpha() + 0, object.GetAnchors() + 0, object.GetVisible() + 0,
                               object.GetEnable() + 0, object.GetAutoSize() + 0}) {
      Add(flag);
    }
    if (const auto* view = dynamic_cast<const View*>(&object)) {
      Add(view->GetChildCount());
      Add(reinterpret_cast<intptr_t>(view->GetFirstChild()));
    }
  }

  uint64_t Get() const { return hash_; }

 private:
  void Add(int64_t value) { hash_ = (hash_ ^ static_cast<uint64_t>(value)) * 0x100000001b3; }
  void Add(const std::string& text) {
    for (const char c : text) Add(c);
    Add(-1);
  }

  uint64_t hash_ = 0xcbf29ce484222325;
};

}  // namespace

bool HostileOutcome::Acceptable(bool views_may_change) const {
  if (stack_moved || (changed && !views_may_change)) return false;
  if (status == LUA_OK) return true;
  if (status != LUA_ERRRUN) return false;
  // luaL_argerror's frame around "<what> expected, got <type>".
  const bool argument_error =
      error.starts_with("bad argument #") && error.find(" expected, got ") != std::string::npos && error.ends_with(")");
  // What "GetType" says of a userdata that is no object, and limits of what a value may hold.
  static const char* const limits[] = {"(userdata has no metatable)", "(expect 'kivobject')",
                                       "table is nested too deeply", "value is too large", "table index is too large"};
  if (argument_error) return true;
  for (const char* limit : limits) {
    if (error.find(limit) != std::string::npos) return true;
  }
  return false;
}

std::string HostileOutcome::Explain() const {
  return " gave status " + std::to_string(status) + " '" + error + "'" + (stack_moved ? ", moved the stack" : "") +
         (changed ? ", changed the views" : "");
}

HostileCalls::HostileCalls(lua_State* L, std::vector<std::string> own) : L_(L) {
  thread_ = lua_newthread(L_);
  thread_ref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  if (luaL_loadbuffer(L_, kWalker.data(), kWalker.size(), "=walker") != LUA_OK) lua_error(L_);
  // Userdata of no class: larger than an object's, as large as one is on either system, and smaller. Their bytes are
  // no pointer, so a reader that trusts the size or the metatable reads garbage.
  std::memset(lua_newuserdata(L_, 256), 0xA5, 256);
  lua_pushlightuserdata(L_, nullptr);
  lua_newtable(L_);
  lua_Integer count = 0;
  for (const size_t size : {256, 48, 24, 1}) {
    std::memset(lua_newuserdata(L_, size), 0xA5, size);
    lua_rawseti(L_, -2, ++count);
  }
  lua_pushinteger(L_, static_cast<lua_Integer>(kLongTextLength));
  lua_call(L_, 4, 1);
  lua_pushvalue(L_, -1);
  walker_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  lua_createtable(L_, static_cast<int>(own.size()), 0);
  for (size_t index = 0; index < own.size(); ++index) {
    lua_pushstring(L_, own[index].c_str());
    lua_rawseti(L_, -2, static_cast<lua_Integer>(index + 1));
  }
  // Once before any object reached a script, and once after.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass) Renew();
    lua_getfield(L_, -2, "discover");
    lua_pushvalue(L_, -2);
    lua_call(L_, 1, 1);
    if (!pass) lua_pop(L_, 1);
  }
  for (lua_Integer index = 1; lua_rawgeti(L_, -1, index) == LUA_TSTRING; ++index) {
    names_.emplace_back(lua_tostring(L_, -1));
    lua_pop(L_, 1);
  }
  lua_pop(L_, 3);
}

HostileCalls::~HostileCalls() {
  luaL_unref(L_, LUA_REGISTRYINDEX, walker_);
  luaL_unref(L_, LUA_REGISTRYINDEX, thread_ref_);
}

void HostileCalls::Renew() {
  PushField(L_, walker_, "renew");
  lua_call(L_, 0, 1);
  value_count_ = static_cast<size_t>(lua_tointeger(L_, -1));
  lua_pop(L_, 1);
}

std::string HostileCalls::Describe(size_t value) const {
  PushField(L_, walker_, "labels");
  lua_rawgeti(L_, -1, static_cast<lua_Integer>(value));
  std::string label = lua_isstring(L_, -1) ? lua_tostring(L_, -1) : "?";
  lua_pop(L_, 2);
  return label;
}

std::string HostileCalls::Describe(const Call& call) const {
  std::string text = names_[call.target] + "(";
  for (size_t index = 0; index < call.arguments.size(); ++index) {
    text += (index ? ", " : "") + Describe(call.arguments[index]);
  }
  return text + ")";
}

std::vector<HostileCalls::Call> HostileCalls::Plan(size_t target) {
  PushField(L_, walker_, "plan");
  lua_pushinteger(L_, static_cast<lua_Integer>(target + 1));
  lua_call(L_, 1, 1);
  std::vector<Call> calls(lua_rawlen(L_, -1));
  for (size_t index = 0; index < calls.size(); ++index) {
    calls[index].target = target;
    lua_rawgeti(L_, -1, static_cast<lua_Integer>(index + 1));
    for (lua_Integer k = 1, count = static_cast<lua_Integer>(lua_rawlen(L_, -1)); k <= count; ++k) {
      lua_rawgeti(L_, -1, k);
      calls[index].arguments.push_back(static_cast<size_t>(lua_tointeger(L_, -1)));
      lua_pop(L_, 1);
    }
    lua_pop(L_, 1);
  }
  lua_pop(L_, 1);
  return calls;
}

HostileCalls::Call HostileCalls::Planned(size_t target, size_t position, size_t value) {
  Call call{target % names_.size(), {}};
  PushField(L_, walker_, "planned");
  for (const size_t number : {call.target + 1, position, value}) lua_pushinteger(L_, static_cast<lua_Integer>(number));
  lua_pushinteger(L_, static_cast<lua_Integer>(kLongTextLength));
  lua_call(L_, 4, 1);
  for (lua_Integer k = 1, count = static_cast<lua_Integer>(lua_rawlen(L_, -1)); k <= count; ++k) {
    lua_rawgeti(L_, -1, k);
    call.arguments.push_back(static_cast<size_t>(lua_tointeger(L_, -1)));
    lua_pop(L_, 1);
  }
  lua_pop(L_, 1);
  return call;
}

HostileOutcome HostileCalls::Make(const Call& call) {
  HostileOutcome outcome;
  const uint64_t before = Fingerprint();
  lua_settop(thread_, 0);
  PushField(L_, walker_, "targets");
  lua_rawgeti(L_, -1, static_cast<lua_Integer>(call.target + 1));
  lua_getfield(L_, -1, "fn");
  lua_xmove(L_, thread_, 1);
  lua_pop(L_, 2);
  PushField(L_, walker_, "values");
  for (const size_t value : call.arguments) {
    lua_rawgeti(L_, -1, static_cast<lua_Integer>(value));
    lua_xmove(L_, thread_, 1);
  }
  lua_pop(L_, 1);
  const int main_top = lua_gettop(L_);
  outcome.status = lua_pcall(thread_, static_cast<int>(call.arguments.size()), LUA_MULTRET, 0);
  if (outcome.status != LUA_OK) {
    outcome.error = lua_isstring(thread_, -1) ? lua_tostring(thread_, -1) : "a " + TypeOf(thread_, -1);
    outcome.stack_moved = lua_gettop(thread_) != 1;
  }
  outcome.stack_moved = outcome.stack_moved || lua_gettop(L_) != main_top;
  lua_settop(thread_, 0);
  if (outcome.status != LUA_OK) outcome.changed = Fingerprint() != before;
  return outcome;
}

void HostileCalls::AddForeign(const char* label, KivObject* object) {
  PushField(L_, walker_, "foreign");
  lua_createtable(L_, 2, 0);
  lua_pushstring(L_, label);
  lua_rawseti(L_, -2, 1);
  PushObjectOrNil(L_, object);
  lua_rawseti(L_, -2, 2);
  lua_rawseti(L_, -2, static_cast<lua_Integer>(lua_rawlen(L_, -2) + 1));
  lua_pop(L_, 1);
}

void HostileCalls::Attach(size_t value, size_t event, size_t handler) {
  PushField(L_, walker_, "attach");
  for (const size_t number : {value % value_count_ + 1, event, handler}) {
    lua_pushinteger(L_, static_cast<lua_Integer>(number));
  }
  lua_call(L_, 3, 0);
}

std::vector<View*> HostileCalls::Views() {
  std::vector<View*> views;
  PushField(L_, walker_, "views");
  for (lua_Integer index = 1; lua_rawgeti(L_, -1, index) != LUA_TNIL; ++index) {
    if (auto* view = dynamic_cast<View*>(ToObject(L_, -1))) views.push_back(view);
    lua_pop(L_, 1);
  }
  lua_pop(L_, 2);
  return views;
}

uint64_t HostileCalls::Fingerprint() {
  Testing::Fingerprint fingerprint;
  for (View* view : Views()) fingerprint.Add(*view);
  return fingerprint.Get();
}

}  // namespace Kiv::Testing
