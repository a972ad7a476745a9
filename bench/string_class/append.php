<?php
// Building a string by 4,000,000 appends.
$text = '';
for ($i = 1; $i <= 2000; $i++)
    for ($j = 1; $j <= 2000; $j++)
        $text .= "<$j>";
echo strlen($text), "\n";
