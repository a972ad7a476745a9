<?php
// Filling a hash with 1,200,000 keys, then reading every key back.
$h = [];
$n = 0;
for ($i = 0; $i <= 1199; $i++)
    for ($j = 0; $j <= 999; $j++)
        $h["k{$i}_$j"] = $n++;
$sum = 0;
for ($i = 0; $i <= 1199; $i++)
    for ($j = 0; $j <= 999; $j++)
        $sum += $h["k{$i}_$j"];
echo count($h), ' ', $sum, "\n";
