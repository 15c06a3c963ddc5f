set confirm off
set pagination off
maint set internal-error quit no
maint set internal-error corefile no
target remote 127.0.0.1:PORT
info registers
break *0x0106
continue
x/3xb 0x7000
info frame
stepi
info registers pc
stepi
stepi
stepi
info registers pc
x/3xb 0x7000
break *0x0110
continue
info frame
stepi
info registers pc
x/1xb 0xbfee
stepi
info registers pc bc
watch *(char *)0x7001
continue
info registers pc
delete
detach
