-- The page of 500 table rows that the cache workloads build.
return function()
  local rows = {"<table>"}
  for row = 1, 500 do
    rows[#rows + 1] = "<tr><td>" .. row .. "</td><td>" .. row * row .. "</td><td>item " .. row .. "</td></tr>"
  end
  rows[#rows + 1] = "</table>\n"
  return table.concat(rows, "\n")
end
