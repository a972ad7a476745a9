<?php
// Formatting a million numbers.
$total = 0;
for ($i = 1; $i <= 1000; $i++)
    for ($j = 1; $j <= 1000; $j++) {
        $f = sprintf('%.3f', ($i * 1000 + $j) / 7);
        $total += strlen($f);
    }
echo $f, ' ', $total, "\n";
