-- Host is the host's object: only event handlers see it, since the host adds it once this file has run.
count = 0

function created(view)
  view:GetChild("status"):SetValue("The host's window is called \"" .. Host:GetTitle() .. "\".")
end

function clicked(sender)
  count = count + 1
  Host:SetTitle("Clicked " .. count .. (count == 1 and " time" or " times"))
  GetRootView("main"):GetChild("status"):SetValue("The host's window is called \"" .. Host:GetTitle() .. "\".")
end
