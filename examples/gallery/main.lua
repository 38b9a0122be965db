-- What the gallery does. Every line it writes to the console starts with "gallery:", so that a host, or a test, can
-- follow it.

Gallery = {}

local accent = 0xFF3D7BE0
local colours = {
  {label = 'Ocean', top = 0xFF4F8CF0, bottom = 0xFF2F6AD0},
  {label = 'Teal', top = 0xFF2FC4A4, bottom = 0xFF1E9C84},
  {label = 'Amber', top = 0xFFF5B547, bottom = 0xFFE08A1E},
  {label = 'Rose', top = 0xFFF06F8C, bottom = 0xFFD04566},
}
local places = {
  'Amsterdam', 'Buenos Aires', 'Cape Town', 'Dakar', 'Edinburgh', 'Fukuoka', 'Gdańsk', 'Hà Nội', 'Istanbul',
  'Jakarta', 'Kyōto', 'Lagos', 'Montréal', 'Nairobi', 'Oslo', 'Porto', 'Québec', 'Reykjavík', 'São Paulo', 'Tromsø',
  'Ulaanbaatar', 'Valparaíso', 'Wellington', 'Xi’an', 'Yerevan', 'Zürich',
}
local requests = {12, 18, 9, 24, 30, 22, 35, 28, 41, 33, 45, 38}

local window, views = nil, {}
local presses = 0
local chart = {style = 'bars', grid = true, colour = colours[1], grown = 1}
-- Script objects that must live while they run.
local running = {}

local function log(...)
  local words = {}
  for i = 1, select('#', ...) do words[i] = tostring(select(i, ...)) end
  Console.Log('gallery: ' .. table.concat(words, ' '))
end

local function find(id)
  local object = window
  while object do
    if object:GetID() == id then return object end
    object = object:GetNextObject()
  end
  error('the gallery has no view ' .. id)
end

local function say(text) views.status:SetValue(text) end

-- Calls handler(input) for the custom event `name` of a control's view.
local function on(view, name, handler)
  view:AttachEvent('OnCustomEvent', function(_, event, input)
    if event == name then handler(input) end
  end)
end

-- The chart

local function drawChart()
  local canvas = views.chart
  local width, height = canvas:GetSize()
  local top, bottom = 6, height - 1
  local scale = (bottom - top) / 50
  canvas:Clear()

  if chart.grid then
    canvas:SetStrokeWidth(1)
    canvas:SetStrokeStyle(0xFFE6EAF2)
    canvas:BeginPath()
    for line = 0, 5 do
      local y = math.floor(bottom - line * 10 * scale) + 0.5
      canvas:MoveTo(0, y)
      canvas:LineTo(width, y)
    end
    canvas:Stroke()
  end

  local step = width / #requests
  local colour = chart.colour
  if chart.style == 'bars' then
    local gradient = canvas:CreateLinearGradient(0, top, 0, bottom)
    gradient:AddColorStop(0, colour.top)
    gradient:AddColorStop(1, colour.bottom)
    canvas:SetFillStyle(gradient)
    canvas:BeginPath()
    for i, value in ipairs(requests) do
      local h = value * scale * chart.grown
      canvas:Rectangle((i - 1) * step + step * 0.22, bottom - h, step * 0.56, h)
    end
    canvas:Fill()
  else
    local function point(i) return (i - 0.5) * step, bottom - requests[i] * scale * chart.grown end
    -- The area under the line, faded, then the line and its points.
    local gradient = canvas:CreateLinearGradient(0, top, 0, bottom)
    gradient:AddColorStop(0, (colour.top & 0x00FFFFFF) | 0x55000000)
    gradient:AddColorStop(1, colour.top & 0x00FFFFFF)
    canvas:SetFillStyle(gradient)
    canvas:BeginPath()
    canvas:MoveTo(point(1))
    for i = 2, #requests do canvas:LineTo(point(i)) end
    canvas:LineTo((#requests - 0.5) * step, bottom)
    canvas:LineTo(0.5 * step, bottom)
    canvas:ClosePath()
    canvas:Fill()

    canvas:SetStrokeWidth(2.5)
    canvas:SetStrokeJoin(1)
    canvas:SetStrokeStyle(colour.bottom)
    canvas:BeginPath()
    canvas:MoveTo(point(1))
    for i = 2, #requests do canvas:LineTo(point(i)) end
    canvas:Stroke()

    canvas:SetFillStyle(0xFFFFFFFF)
    canvas:SetStrokeWidth(2)
    canvas:BeginPath()
    for i = 1, #requests do
      local x, y = point(i)
      canvas:Circle(x, y, 3.5)
    end
    canvas:Fill()
    canvas:Stroke()
  end
end

-- Grows the chart from nothing in a dozen ticks of a timer.
local function growChart()
  if not running.grow then
    running.grow = Timer()
    running.grow:SetInterval(16)
    running.grow:AttachEvent('OnTimer', function(timer)
      chart.grown = math.min(1, chart.grown + 1 / 12)
      drawChart()
      if chart.grown >= 1 then timer:Stop() end
    end)
  end
  chart.grown = 0
  running.grow:Start()
end

-- Animations

-- Fades the dot in the header in and out `times` times.
local function pulse(times)
  local animation = Animation.AlphaAnimation()
  animation:SetFrames(40)
  animation:SetStart(255)
  animation:SetEnd(40)
  animation:SetAcceleration(60)
  animation:Bind(views.pulse)
  local left = times * 2
  animation:AttachEvent('OnAnimation', function(self, state)
    if state ~= 2 then return end
    left = left - 1
    if left > 0 then
      -- Back the other way.
      self:SetStart(left % 2 == 0 and 255 or 40)
      self:SetEnd(left % 2 == 0 and 40 or 255)
      self:Start()
    else
      views.pulse:SetAlpha(255)
      running.pulse = nil
    end
  end)
  if running.pulse then running.pulse:Stop() end
  running.pulse = animation
  animation:Start()
end

-- A "+1" that rises from the button and fades away.
local function floatUp()
  local bubble = views.bubble
  local _, y, right = views.press:GetRootRect()
  bubble:SetVisible(true)
  local rise = Animation.PosAnimation()
  rise:SetFrames(45)
  rise:SetAcceleration(-80)
  rise:SetStart(right - 46, y + 2)
  rise:SetEnd(right - 46, y - 26)
  rise:Bind(bubble)
  local fade = Animation.AlphaAnimation()
  fade:SetFrames(45)
  fade:SetAcceleration(80)
  fade:SetStart(255)
  fade:SetEnd(0)
  fade:Bind(bubble)
  fade:AttachEvent('OnAnimation', function(_, state)
    if state == 2 then bubble:SetVisible(false) end
  end)
  running.rise, running.fade = rise, fade
  rise:Start()
  fade:Start()
end

-- The controls

local function showPresses()
  views.presses:SetValue(presses == 1 and 'Pressed once, kept for next time' or
                         ('Pressed ' .. presses .. ' times, kept for next time'))
end

local function pressed()
  presses = presses + 1
  Storage.Save('presses', presses)
  showPresses()
  floatUp()
  say('The button was pressed.')
  log('pressed', presses)
end

-- Marks the selected line of a list view, which has no look of its own for it.
local function markSelection(list, handler)
  on(list, 'OnSelectedChanged', function(change)
    for index, shown in pairs({[change.OldSelectIndex] = false, [change.NewSelectIndex] = true}) do
      local item = index >= 0 and list:GetItem(index)
      if item then
        item:GetTexture('Selected'):SetVisible(shown)
        item:GetTexture('Mark'):SetVisible(shown)
      end
    end
    if change.NewSelectIndex >= 0 then handler(change.NewSelectIndex + 1) end
  end)
end

local function fetch()
  local address = views.address:GetText()
  if not address:match('^http://.') then
    say('Type an address that starts with http:// first.')
    log('nothing to fetch')
    return
  end
  local request = Net.HttpRequest()
  running.request = request
  request:AttachEvent('OnComplete', function(done)
    running.request = nil
    local text = done:GetData('text/plain') or ''
    if done:IsSuccess() then
      local first = text:match('^[^\r\n]*'):sub(1, 60)
      say('Fetched ' .. #text .. ' bytes: ' .. first)
    else
      say('The fetch failed, with status ' .. done:GetStatusCode() .. '.')
    end
    log('fetched', done:GetStatusCode(), #text, text:match('^[^\r\n]*'):sub(1, 60))
  end)
  request:Get(address)
  say('Fetching ' .. address .. ' …')
  pulse(3)
end

local function setOpacity()
  local bar = views.opacity
  local percent = bar:GetPosition()
  window:SetAlpha(math.floor(percent * 255 / 100 + 0.5))
end

-- The texts of the reading pane take the pane's width, each as tall as its lines, one under the other.
local function layOutReading()
  local width = views.ScrollContent:GetSize()
  local top = 0
  for _, text in ipairs({{views.latin, 70}, {views.cjk, 0}, {views.ending, 0}}) do
    local view, left = text[1], text[2]
    view:SetSize(width - left, 20)
    local _, height = view:MeasureTextSize()
    view:SetSize(width - left, height)
    view:SetMargin(left, top, 0, 0)
    top = math.max(top + height, left > 0 and 56 or 0) + 14
  end
end

local function wire()
  on(views.press, 'OnClick', pressed)
  on(views.close, 'OnClick', function()
    log('closed')
    Exit()
  end)
  on(views.fetch, 'OnClick', fetch)

  on(views.grid, 'OnCheckedChanged', function(checked)
    chart.grid = checked
    drawChart()
    log('grid', checked)
  end)
  for _, style in ipairs({'bars', 'lines'}) do
    on(views[style], 'OnCheckedChanged', function(checked)
      if not checked then return end
      chart.style = style
      growChart()
      say('The chart shows ' .. style .. '.')
      log('style', style)
    end)
  end

  local choices = views.DropDownList
  for _, colour in ipairs(colours) do choices:AddItem({label = colour.label}) end
  markSelection(choices, function(index)
    chart.colour = colours[index]
    drawChart()
    say('The chart is drawn in ' .. colours[index].label .. '.')
    log('colour', colours[index].label)
  end)
  views.SelectItem:SetValue({label = colours[1].label})

  local list = views.list
  for _, place in ipairs(places) do list:AddItem({label = place}) end
  markSelection(list, function(index)
    say('You chose ' .. places[index] .. '.')
    log('place', places[index])
  end)

  local bar = views.opacity
  bar:SetRange(40, 110)
  bar:SetPageSize(10)
  bar:SetScrollStep(5)
  bar:SetPosition(100)
  for _, part in ipairs({views.opacity, views.opacity:GetChild('Thumb')}) do
    part:AttachEvent('OnMouseMove', setOpacity)
    part:AttachEvent('OnMouseUp', setOpacity)
  end
end

function Gallery.Start()
  window = CreateRootView('main.xml')
  if not window then return log('could not read main.xml') end
  for _, id in ipairs({'pulse', 'close', 'status', 'opacity', 'press', 'presses', 'grid', 'bars', 'lines', 'colour',
                       'SelectItem', 'DropDownList', 'address', 'fetch', 'chart', 'list', 'reading',
                       'ScrollContent', 'bubble', 'latin', 'cjk'}) do
    views[id] = find(id)
  end

  views.ending = find('end')
  layOutReading()

  presses = Storage.Load('presses') or 0
  showPresses()
  wire()
  drawChart()

  -- In the middle of the work area, faded in.
  local left, top, right, bottom = System.Screen.GetWorkArea()
  local width, height = window:GetSize()
  window:SetPos(left + (right - left - width) // 2, top + (bottom - top - height) // 2)
  window:SetAlpha(0)
  window:ShowWindow()
  local appear = Animation.AlphaAnimation()
  appear:SetFrames(24)
  appear:SetAcceleration(-60)
  appear:SetStart(0)
  appear:SetEnd(255)
  appear:Bind(window)
  running.appear = appear
  appear:Start()
  growChart()
  pulse(2)
  log('started', presses)
end

function Gallery.Exit()
  for _, object in pairs(running) do
    if object.Stop then object:Stop() end
  end
  log('ended', presses)
end
