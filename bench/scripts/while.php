<?php
// A while loop with arithmetic in its condition and its body, inside a for
// loop.
$sum = 0;
for ($k = 1; $k <= 1000; $k++) {
    $i = 0;
    while ($i < 1000) {
        $sum = ($sum + $i * $k) % 1000003;
        $i = $i + 1;
    }
}
echo $sum;
