-- SPDX-License-Identifier: GPL-3.0-or-later
-- Turns a page of docs/ into a man page: section headings in capitals, as
-- man pages have them, links to the two programs' pages as man references,
-- and links to other pages as their text.
local pages = {
  ["cli.md"] = "zorventala-cli(1)",
  ["window.md"] = "zorventala(1)",
}

function Header(h)
  if h.level == 1 then
    return pandoc.walk_block(h, {
      Str = function(s) return pandoc.Str(pandoc.text.upper(s.text)) end,
    })
  end
end

function Link(link)
  local target = link.target:gsub("#.*$", "")
  if target == "" then return link.content end
  local page = pages[target]
  if page then return pandoc.Str(page) end
  if target:match("%.md$") then return link.content end
end

-- pandoc gives a table 70 ens, more than an 80-column terminal leaves beside
-- the indent and the gaps between columns.
function Table(t)
  for i, column in ipairs(t.colspecs) do
    if type(column[2]) == "number" then t.colspecs[i] = {column[1], column[2] * 0.88} end
  end
  return t
end
