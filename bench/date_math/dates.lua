-- A million dates made from calendar fields and written as SQL text.
local write, date, time = io.write, os.date, os.time
local fields = {year = 2001, month = 1, day = 1, hour = 0}
for i = 0, 999 do
  for j = 0, 999 do
    fields.min, fields.sec, fields.day, fields.month, fields.year, fields.hour = i, j, 1, 1, 2001, 0
    write(date("%Y-%m-%d %H:%M:%S", time(fields)), "\n")
  end
end
