<?php
// Method calls on objects: a counter object and its methods.
class Counter {
    private $value = 0;
    private $step_size;
    function __construct($step) { $this->step_size = $step; }
    function add($amount) { $this->value = ($this->value + $amount * $this->step_size) % 1000003; }
    function total() { return $this->value; }
}
$counter = new Counter(3);
for ($i = 1; $i <= 1000; $i++)
    for ($j = 1; $j <= 500; $j++)
        $counter->add($j);
echo $counter->total();
