-- Method calls on objects: a counter object and its methods.
local Counter = {}
Counter.__index = Counter
function Counter.new(step) return setmetatable({value = 0, step_size = step}, Counter) end
function Counter:add(amount) self.value = (self.value + amount * self.step_size) % 1000003 end
function Counter:total() return self.value end
local counter = Counter.new(3)
for i = 1, 1000 do
  for j = 1, 500 do
    counter:add(j)
  end
end
io.write(counter:total())
