<?php
// Filling a hash with 200000 keys, then reading every key back.
$table = ['start' => 0];
for ($i = 1; $i <= 100; $i++)
    for ($j = 1; $j <= 2000; $j++)
        $table["k{$i}_$j"] = $i * $j;
$sum = 0;
for ($i = 1; $i <= 100; $i++)
    for ($j = 1; $j <= 2000; $j++)
        $sum = ($sum + $table["k{$i}_$j"]) % 1000003;
echo $sum;
