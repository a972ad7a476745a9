<?php
// Building a long string by appending pieces to it.
$text = '';
for ($i = 1; $i <= 100; $i++)
    for ($j = 1; $j <= 2000; $j++)
        $text .= "<$i-$j>";
echo $text;
