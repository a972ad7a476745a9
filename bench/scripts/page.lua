-- An html page: a table of 10,000 rows made by a loop.
io.write("<table>\n")
for i = 1, 10000 do
  io.write("<tr><td>", i, "</td><td>row ", i, "</td></tr>\n")
end
io.write("</table>")
