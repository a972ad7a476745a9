<?php
// Nested loops with arithmetic.
$sum = 0;
for ($i = 1; $i <= 1000; $i++) {
    for ($j = 1; $j <= 1000; $j++) {
        $sum = ($sum + $i * $j % 7 - intdiv($j, 3)) % 1000003;
    }
}
echo $sum;
